#pragma once

#include "engine/scene_singleton.h"

// Drops the global time scale into slow motion when a ship or a boss dies
// and eases it back to the game speed. Runs on unscaled time.
class SlowMotion : public kv::SceneSingleton<SlowMotion> {
 public:
  int currentState = 0;  // 0: slowing down, 1: speeding up again
  bool isActive = false;
  float transitionSpeedDecreasing = 3.0f;
  float transitionSpeedIncreasing = 2.0f;
  float targetTimescale = 0.4f;
  float currentTimescale = 1.0f;

  void StartSlowMotion();
  void StopIncreasing();
  void StopDecreasing();

 protected:
  void update() override;

 private:
  // The speed a match runs at: 1 online and in the daily boss, else the
  // chosen game speed.
  float MatchSpeed() const;
  void SetPitch(float pitch);
};
