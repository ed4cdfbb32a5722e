/*
 * Turns the object to a random angle around restAngle each frame, within a range that narrows as
 * earthshakeLength counts down to zero.
 */
#include "core/EarthShake.h"

#include <algorithm>

#include "engine/transform.h"

void EarthShake::StartEarthShake() { earthshakeLength = 1.0f; }

void EarthShake::update() {
  const kv::Time& time = world().time();
  // While the game is paused the shake neither moves nor runs down.
  if (time.time_scale <= 0.0f || earthshakeLength <= 0.0f) return;
  const float L = earthshakeLength;
  // With 0.5 left, the swing is at most 0.45 either way.
  transform().set_local_angle(restAngle + world().random().range(-0.9f * L, 0.9f * L));
  earthshakeLength = std::max(L - time.delta_time, 0.0f);
}
