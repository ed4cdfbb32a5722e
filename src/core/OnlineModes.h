#pragma once

#include "core/Services.h"

// The two kinds of online room.
enum class RoomType { BossFight = 0, Versus = 1 };

// The online game modes' share of the start on both devices. The lobby's room
// manager pairs the players, seeds the match and calls this once on each
// device; the online modes answer it.
class OnlineModes {
 public:
  virtual ~OnlineModes() = default;

  // Makes the online boss fight or the online versus the current mode with the
  // host flag set on it, creates this device's networked "PlayerManager" and,
  // for a versus room, starts the online versus selection.
  virtual void StartOnlineMode(RoomType type, bool isHost) = 0;

  // Asked when the other player has left mid-match. The host of an online
  // boss fight in which both players had pressed ready plays on alone.
  virtual bool PlaysOnAlone(bool /*isHost*/) const { return false; }
  // The boss-fight room's match has ended (victory or defeat): its own end
  // screens lead back to the menu.
  virtual bool MatchOver() const { return false; }

  static OnlineModes* In(const kv::World& world) { return Services::Find<OnlineModes>(world); }
};
