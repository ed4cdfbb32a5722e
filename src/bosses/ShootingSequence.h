#pragma once

#include <vector>

#include "bosses/ProjectilePosition.h"
#include "weapons/ProjectileTypes.h"

// A set of projectile positions fired at once, followed by a pause.
struct ShootingSequence {
  // Keeps the projectile template's own speed.
  static constexpr float kTemplateSpeed = -999.0f;

  ProjectileMovement projectileMovement = ProjectileMovement::Forward;
  float speed = kTemplateSpeed;
  float spiralSpeed = 1.0f;
  float waitTime = 1.0f;
  std::vector<ProjectilePosition> projectiles;
};
