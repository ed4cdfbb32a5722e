/*
 * Eases a life icon's scale towards a target each frame; a loss or gain just picks a new target
 * and speed, and update does the rest.
 */
#include "players/Life.h"

#include "core/MatchMath.h"
#include "engine/transform.h"
#include "engine/world.h"

void Life::start() { Init(); }

void Life::Init() {
  if (initialised_) return;
  initialised_ = true;
  originalScaleSpeed = scaleSpeed;
  transform().set_local_scale({9.0f, 9.0f, 1.0f});
  targetScale = {9.0f, 9.0f, 1.0f};
}

void Life::update() {
  const glm::vec3 scale = transform().local_scale();
  if (scale == targetScale) return;
  transform().set_local_scale(match::Lerp(scale, targetScale, world().time().delta_time * scaleSpeed));
}

void Life::LifeLost() {
  Init();
  if (!isActive) return;
  // With the default 5 the icon shrinks at 2.5, half its growing speed.
  scaleSpeed = originalScaleSpeed * 0.5f;
  transform().set_local_scale({15.0f, 15.0f, 1.0f});
  targetScale = {0.0f, 0.0f, 1.0f};
  isActive = false;
}

void Life::LifeReceived() {
  Init();
  targetScale = {9.0f, 9.0f, 1.0f};
  scaleSpeed = originalScaleSpeed;
  isActive = true;
}
