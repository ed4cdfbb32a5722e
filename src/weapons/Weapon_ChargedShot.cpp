/*
 * Runs the charge each frame and fires one bolt when it completes, with its own speed, damage and
 * size. Activate and Stop also show and hide the glow, and ResetWeapon sets its charge back to
 * zero.
 */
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
  SetChargeGlow(chargeEffect.get(), 0.0f, glowScale);
}

void Weapon_ChargedShot::update() {
  if (!ChargeCompleted(chargeEffect.get(), glowScale)) return;
  SpawnPlayerShot(*this, {ProjectileMovement::Forward, 0.0f, speedFactor, damage, scaleFactor});
}
