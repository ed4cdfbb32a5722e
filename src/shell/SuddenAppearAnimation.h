#pragma once

#include "engine/component.h"

// Pops its object in: from `startingScale` it grows past `finalScale` to
// 1.225 × and settles back onto it, on real time (the menus run paused).
class SuddenAppearAnimation : public kv::Component {
 public:
  float startingScale = 0.0f;
  float finalScale = 1.0f;
  float animationSpeed = 1.0f;

  void Appear();
  bool IsPlaying() const { return phase_ != Phase::Idle; }

 protected:
  void update() override;

 private:
  enum class Phase { Idle, Growing, Settling };
  Phase phase_ = Phase::Idle;
};
