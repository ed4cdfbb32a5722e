#pragma once

#include <vector>

#include "weapons/Weapon.h"

// A stutter of three quick, light shots each reload, alternating sides.
class Weapon_RapidShots : public Weapon {
 public:
  std::vector<float> offsets{18.0f, -18.0f, 18.0f};  // one shot each
  float burstGap = 0.2f;                              // seconds between them
  float speedFactor = 2.0f;
  float damage = 0.7f;

 protected:
  void update() override;

 private:
  // NOTE: a burst that has begun runs to its end even if the weapon stops.
  kv::Routine Burst();
};
