#pragma once

#include <vector>

#include "weapons/Weapon.h"

// A pair of shots side by side each reload.
class Weapon_DoubleShots : public Weapon {
 public:
  std::vector<float> offsets{18.0f, -18.0f};

 protected:
  void update() override;
};
