/*
 * Spawns one shot running straight ahead for each press that TakeShot accepts.
 */
#include "versus/Weapon_VS_Default.h"

#include "versus/VersusShot.h"

void Weapon_VS_Default::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}

void Weapon_VS_Default::SpawnProjectile() { SpawnVersusShot(*this, 0.0f, ProjectileMovement::Forward); }
