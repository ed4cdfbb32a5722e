#pragma once

#include <string>

#include "core/Window.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/particle_emitter.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "services/VideoRewards.h"

// Once per backend day the player collects 10 tickets, or 20 by watching a
// rewarded video. The backend's daily reset makes it available; collecting
// either way clears it until the next reset.
class DailyTicket : public kv::Component, public DailyTicketReward {
 public:
  static constexpr int kFreeTickets = 10;
  static constexpr int kVideoTickets = 20;
  static constexpr const char* kComeBackTomorrow = "Come back tomorrow!";
  static constexpr const char* kConnect = "Connect to the internet!";
  static constexpr const char* kTryAgainLater = "Try again later";

  // Shown while there is nothing to collect.
  kv::Ref<kv::GameObject> unavailable;
  kv::Ref<kv::Component> shineAnimator;
  // The video button's two faces; the advertising manager switches them.
  kv::Ref<kv::GameObject> ADUnavailable, ADAvailable;
  kv::Ref<Window> dailyTicketWindow;
  // Collected during this visit of the menu.
  bool claimed = false;
  kv::Ref<kv::ParticleEmitter> tickets;
  kv::Ref<kv::GameObject> storeNotification, buttonNotification;
  std::string buySound = "sfx_upgrade";
  // The backend's connected indicator; shown when the client is online.
  kv::Ref<kv::GameObject> connection;

  // The backend's daily reset.
  void DailyAvailable();
  // The daily-ticket button.
  void Open();
  // The free button of the window.
  void GetFree();
  // The video button of the window.
  void PressedWatchAD();
  // DailyTicketReward: the daily-ticket video was watched to the end.
  void WatchedAD() override;
  void Claimed();

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  kv::Routine PlayTicketsLater();
  void PlayTickets();
};
