#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "weapons/ProjectileTypes.h"

class Projectile;
class Weapon;

// How one shot of a player weapon differs from its template. Offsets are in
// arena units, across the ship from its spawn point.
struct PlayerShot {
  ProjectileMovement movement = ProjectileMovement::Forward;
  float xOffset = 0.0f;
  float speedFactor = 1.0f;
  float damage = -1.0f;  // below 0: the template's damage
  float scaleFactor = 1.0f;
  std::optional<glm::vec3> at;  // a world position of its own instead of the spawn point's
  bool silent = false;
};

// The shot recipe every member of the player weapon family shares: a copy of
// the weapon's template under the manager's shot parent at the spawn point
// moved by the offset, with the manager's tag, changed as `shot` says and
// set up as a player shot of the local ship. Null without a manager or
// template.
Projectile* SpawnPlayerShot(Weapon& weapon, const PlayerShot& shot);
