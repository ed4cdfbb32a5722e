#pragma once

#include <functional>
#include <string_view>

#include "engine/world.h"

// What the game modes need from the app shell, the advertising and the
// seasonal events, which are built beside them. The main scene fills in
// each part from the subsystem that serves it; an empty hook does nothing,
// so a test world runs the modes without any of them.
struct ModeHooks : kv::Service {
  // Music: the match soundtrack starts, fades out, or the game-over sting plays.
  std::function<void()> startMusic;
  std::function<void()> endMusic;
  std::function<void()> gameOverMusic;
  // One-shot sounds ("sfx_upgrade").
  std::function<void(std::string_view clip)> playSound;
  // Advertising: an interstitial between matches, and the revive video,
  // whose reward reaches the current mode's RevivedByAD.
  std::function<void()> showInterstitial;
  std::function<void()> showReviveVideo;
  // Background: the players' sides lit, or Blue's half hidden.
  std::function<void()> setPlayerSides;
  std::function<void()> hideBlue;
  // Seasonal events: a ship used in a fight, boss 4 defeated.
  std::function<void(int shipId)> reportUsedShip;
  std::function<void()> reportBoss4Defeated;
  // Room service: leave the room before going back to the menu.
  std::function<void()> disconnectRoom;
  // The selected background ("Current_Background" unless set otherwise).
  std::function<int()> currentBackground;

  void PlaySound(std::string_view clip) const {
    if (playSound) playSound(clip);
  }
  static void Call(const std::function<void()>& hook) {
    if (hook) hook();
  }

  static ModeHooks& Of(kv::World& world);
  static ModeHooks& Current();
};
