#include "shell/SuddenAppearAnimation.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"

void SuddenAppearAnimation::Appear() {
  transform().set_local_scale(startingScale);
  phase_ = Phase::Growing;
}

void SuddenAppearAnimation::update() {
  if (phase_ == Phase::Idle) return;
  const float step = std::clamp(world().time().unscaled_delta_time * animationSpeed, 0.0f, 1.0f);
  const float scale = transform().local_scale().x;
  const float target = phase_ == Phase::Growing ? 1.25f * finalScale : finalScale;
  const float next = scale + (target - scale) * step;
  transform().set_local_scale(next);
  if (phase_ == Phase::Growing && next >= 1.225f * finalScale) {
    phase_ = Phase::Settling;
  } else if (phase_ == Phase::Settling && next <= 1.025f * finalScale) {
    // NOTE: shrinking towards the final scale nears it from above and never
    // falls under it, so the pop ends within 2.5 % of it, on it.
    transform().set_local_scale(finalScale);
    phase_ = Phase::Idle;
  }
}
