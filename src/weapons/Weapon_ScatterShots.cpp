/*
 * Starts a burst per completed reload. Its routine draws a new offset for each shot and waits
 * burstGap before every shot but the first.
 */
#include "weapons/Weapon_ScatterShots.h"

#include "engine/random.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "weapons/PlayerShot.h"
#include "weapons/WeaponManager.h"

void Weapon_ScatterShots::update() {
  if (ReloadCompleted()) start_routine(Burst());
}

kv::Routine Weapon_ScatterShots::Burst() {
  for (int i = 0; i < shots; ++i) {
    if (i > 0) co_await kv::wait(burstGap);
    const float x = world().random().range(-spread, spread);
    SpawnPlayerShot(*this, {ProjectileMovement::Central, x, speedFactor, damage});
  }
}
