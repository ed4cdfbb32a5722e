/*
 * Multiplies the reload time of each weapon held by the red and blue managers once at start, in
 * place, skipping unset managers and empty slots.
 */
#include "weapons/GlobalWeaponReloadTime.h"

#include "weapons/WeaponManager.h"

void GlobalWeaponReloadTime::start() {
  for (WeaponManager* manager : {redWeaponManager.get(), blueWeaponManager.get()}) {
    if (manager == nullptr) continue;
    for (auto& w : manager->weapons)
      if (w) w->reloadTime *= reloadTime;
  }
}
