#pragma once

#include "weapons/Weapon.h"

class Projectile;

// The plain gun: one straight shot every reloadTime seconds while activated.
class Weapon_Default : public Weapon {
 public:
  int currentID = 0;

  void Activate() override;
  void Stop() override;
  void Upgrade() override;

  // Spawns one shot now; null when the weapon has no manager or template.
  Projectile* SpawnProjectile();

 protected:
  void update() override;
};
