#include "weapons/Weapon_ChargedShot.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/PlayerShot.h"
#include "weapons/WeaponManager.h"

void Weapon_ChargedShot::Activate() {
  Weapon::Activate();
  if (kv::GameObject* glow = chargeEffect.get()) glow->set_active(true);
}

void Weapon_ChargedShot::Stop() {
  Weapon::Stop();
  if (kv::GameObject* glow = chargeEffect.get()) glow->set_active(false);
}

void Weapon_ChargedShot::ResetWeapon() {
  Weapon::ResetWeapon();
  SetGlow(0.0f);
}

void Weapon_ChargedShot::SetGlow(float charge) {
  if (kv::GameObject* glow = chargeEffect.get())
    glow->transform().set_local_scale({charge * glowScale, charge * glowScale, 1.0f});
}

void Weapon_ChargedShot::update() {
  if (!isActivated || !weaponManager) return;
  reloadCounter += world().time().delta_time;
  SetGlow(reloadCounter);
  if (reloadCounter < reloadTime) return;
  reloadCounter = 0.0f;
  SpawnPlayerShot(*this, {ProjectileMovement::Forward, 0.0f, speedFactor, damage, scaleFactor});
}
