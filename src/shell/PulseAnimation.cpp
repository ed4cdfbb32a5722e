/*
 * Once Appear() has started it, update() moves the alpha towards 1 or 0 and turns round near each
 * end.
 */
#include "shell/PulseAnimation.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"

kv::Drawable* PulseAnimation::Target() {
  if (!target) target = get_component<kv::Drawable>();
  return target.get();
}

void PulseAnimation::Appear() {
  if (kv::Drawable* d = Target()) d->color.a = 0.0f;
  running_ = true;
  rising_ = true;
}

void PulseAnimation::update() {
  kv::Drawable* d = Target();
  if (!running_ || d == nullptr) return;
  const float step = std::clamp(world().time().unscaled_delta_time * animationSpeed, 0.0f, 1.0f);
  const float goal = rising_ ? 1.0f : 0.0f;
  d->color.a += (goal - d->color.a) * step;
  // The alpha only creeps towards its goal when step is below 1, so the turn comes at 0.975 and
  // 0.025.
  if (rising_ && d->color.a >= 0.975f) rising_ = false;
  else if (!rising_ && d->color.a <= 0.025f) rising_ = true;
}
