#include "shell/Animation_RotateBetweenAngles.h"

#include <cmath>

#include "engine/game_object.h"

void Animation_RotateBetweenAngles::update() {
  if (!started_) {
    started_ = true;
    target_ = angle;
  }
  const float remaining = target_ - current_;
  // The step shrinks with the way left, but never below two degrees'
  // worth, so each end is reached.
  const float step = (std::abs(remaining) / 10.0f + 2.0f) * speedMultiplier;
  current_ += std::abs(remaining) <= step ? remaining : (remaining > 0.0f ? step : -step);
  if (std::abs(target_ - current_) < 0.5f) target_ = target_ > 0.0f ? -angle : angle;
  glm::vec3 euler = transform().local_euler();
  euler.z = current_;
  transform().set_local_euler(euler);
}
