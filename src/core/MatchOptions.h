#pragma once

#include "core/Services.h"

// What a match reads of the player's options, answered by the app manager.
// Without one (a test world, a tool scene) a match runs at normal speed,
// unpaused, with fire effects, full effects and no vibration.
class MatchOptions {
 public:
  virtual ~MatchOptions() = default;

  // The chosen game speed: 1, 1.5 or 3.
  virtual float GameTimescale() const { return 1.0f; }
  virtual bool IsPaused() const { return false; }
  virtual bool FireEffect() const { return true; }
  virtual bool BestPerformance() const { return false; }
  virtual bool Vibration() const { return false; }
  // The device buzzes once (an explosion), when the vibration option is on.
  virtual void VibrateOnce() {}

  // The options of this world, or the defaults.
  static MatchOptions& Of(const kv::World& world) {
    static MatchOptions defaults;
    MatchOptions* options = Services::Find<MatchOptions>(world);
    return options != nullptr ? *options : defaults;
  }
};
