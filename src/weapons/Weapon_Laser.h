#pragma once

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
}
class Projectile_Weapon_Laser;

// Charges, then stands a beam on the arena's middle line in front of the
// ship; a glow at the nose grows with the charge.
class Weapon_Laser : public Weapon {
 public:
  kv::Ref<kv::GameObject> chargeEffect;
  float glowScale = 18.0f;  // the glow's scale per second of charge

  void ResetWeapon() override;

 protected:
  void update() override;

 private:
  Projectile_Weapon_Laser* SpawnBeam();
};
