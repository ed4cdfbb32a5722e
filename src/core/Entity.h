#pragma once

#include "core/Damagable.h"

// Base of the bosses and the ships; the health fields serve the bosses.
class Entity : public Damagable {
 public:
  float health = 0.0f;
  float maxHealth = 0.0f;
  int upgradeLevel = 0;
  bool useExplode1 = true;

  // Takes an exploded entity off the arena, behind its explosion's sixth
  // frame; the boss removes itself, the ships stay.
  virtual void Delete() {}
};
