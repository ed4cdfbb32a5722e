#pragma once

#include <glm/vec3.hpp>

#include "bosses/SpecialAttack.h"

// One entry of a shooting sequence: where a projectile (or a special attack)
// leaves the boss, and how that place is computed at fire time. Positions are
// arena units; negative y is towards Red (bottom), positive towards Blue.
struct ProjectilePosition {
  bool isForBothPlayers = true;
  bool isMirrored = false;
  bool isInCycle = false;
  bool isRelative = true;
  bool isSpecial = false;
  SpecialAttack specialAttack = SpecialAttack::Column;
  float specialSpeed = 1.0f;
  glm::vec3 position{0.0f};
  bool isRandom = false;
  float randomRange = 100.0f;
  float randomYCurve = 40.0f;
};
