/*
 * Supplies the default weapon behaviour and the timing that subclasses poll once a frame; both
 * timers add frame time to the same reloadCounter.
 */
#include "weapons/Weapon.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/WeaponManager.h"

void Weapon::Activate() { isActivated = true; }
void Weapon::Stop() { isActivated = false; }
void Weapon::Upgrade() {
  upgradeLevel += 1;
  // Shortens what is left, not the starting time: 1 s becomes 0.9, then 0.81.
  reloadTime *= 0.9f;
}
void Weapon::Collect(kv::Component*) {}
void Weapon::ResetWeapon() { reloadCounter = 0.0f; }
void Weapon::PlayerExploded() {}

bool Weapon::ReloadCompleted() {
  if (!isActivated || !weaponManager) return false;
  reloadCounter += world().time().delta_time;
  if (reloadCounter < reloadTime) return false;
  // Time beyond the reload is dropped, so two completions never come from one long frame.
  reloadCounter = 0.0f;
  return true;
}

bool Weapon::ChargeCompleted(kv::GameObject* glow, float glowScale) {
  if (!isActivated || !weaponManager) return false;
  reloadCounter += world().time().delta_time;
  // Set before the counter restarts, so the completing frame still shows the full charge.
  SetChargeGlow(glow, reloadCounter, glowScale);
  if (reloadCounter < reloadTime) return false;
  reloadCounter = 0.0f;
  return true;
}

void Weapon::SetChargeGlow(kv::GameObject* glow, float charge, float glowScale) {
  if (glow != nullptr) glow->transform().set_local_scale({charge * glowScale, charge * glowScale, 1.0f});
}
