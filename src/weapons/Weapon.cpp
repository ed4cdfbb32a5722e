/*
 * Default weapon behaviour: switching on and off only sets a flag, and collecting does nothing.
 */
#include "weapons/Weapon.h"

void Weapon::Activate() { isActivated = true; }
void Weapon::Stop() { isActivated = false; }
void Weapon::Upgrade() {
  upgradeLevel += 1;
  // Upgrades compound: 1.0 becomes 0.9, then 0.81.
  reloadTime *= 0.9f;
}
void Weapon::Collect(Collectable*) {}
void Weapon::ResetWeapon() { reloadCounter = 0.0f; }
void Weapon::PlayerExploded() {}
