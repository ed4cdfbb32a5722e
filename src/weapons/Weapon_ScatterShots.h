#pragma once

#include "weapons/Weapon.h"

// A cone: three slower shots in quick succession, each leaving the ship's
// centre at a slight random angle.
class Weapon_ScatterShots : public Weapon {
 public:
  int shots = 3;
  float burstGap = 0.1f;
  float spread = 15.0f;  // each shot's offset is drawn from [-spread, spread]
  float speedFactor = 0.75f;
  float damage = 0.75f;

 protected:
  void update() override;

 private:
  kv::Routine Burst();
};
