#pragma once

#include "engine/ref.h"

class BossWeapon;

// A weapon of a boss with the pause before its first sequence.
struct BossWeaponVariant {
  kv::Ref<BossWeapon> bossWeapon;
  float preparationTime = 1.0f;
  bool isRandom = false;
  float minPreparationTime = 0.5f;
  float maxPreparationTime = 1.5f;
};
