#pragma once

#include "engine/component.h"

// Swings its object between +`angle` and −`angle` degrees about the view
// axis, slowing towards each end.
class Animation_RotateBetweenAngles : public kv::Component {
 public:
  float angle = 10.0f;
  float speedMultiplier = 1.0f;

  float Angle() const { return current_; }

 protected:
  void update() override;

 private:
  float current_ = 0.0f;
  float target_ = 0.0f;
  bool started_ = false;
};
