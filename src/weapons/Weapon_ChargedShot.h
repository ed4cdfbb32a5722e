#pragma once

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
}

// One slow, heavy bolt per long reload; a glow at the nose grows with the
// charge.
class Weapon_ChargedShot : public Weapon {
 public:
  kv::Ref<kv::GameObject> chargeEffect;
  float speedFactor = 2.0f;
  float scaleFactor = 1.4f;
  float damage = 2.45f;
  float glowScale = 18.0f;  // the glow's scale per second of charge

  void Activate() override;
  void Stop() override;
  void ResetWeapon() override;

 protected:
  void update() override;
};
