/*
 * Fires one forward shot per entry of offsets whenever the reload completes.
 */
#include "weapons/Weapon_DoubleShots.h"

#include "weapons/PlayerShot.h"
#include "weapons/WeaponManager.h"

void Weapon_DoubleShots::update() {
  if (!ReloadCompleted()) return;
  for (float x : offsets) SpawnPlayerShot(*this, {ProjectileMovement::Forward, x});
}
