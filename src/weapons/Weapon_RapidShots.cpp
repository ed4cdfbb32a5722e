/*
 * Starts a burst per completed reload: with the defaults its shots leave at about 0, 0.2 and 0.4
 * seconds.
 */
#include "weapons/Weapon_RapidShots.h"

#include "engine/routine.h"
#include "weapons/PlayerShot.h"
#include "weapons/WeaponManager.h"

void Weapon_RapidShots::update() {
  if (ReloadCompleted()) start_routine(Burst());
}

kv::Routine Weapon_RapidShots::Burst() {
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (i > 0) co_await kv::wait(burstGap);
    SpawnPlayerShot(*this, {ProjectileMovement::Forward, offsets[i], speedFactor, damage});
  }
}
