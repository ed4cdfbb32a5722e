/*
 * Charges a glow while no ball is in play, then spawns one ball and clears the glow. currentBall
 * is the gate: SpawnBall sets it and hands the ball a pointer back to this weapon, and BallLost
 * clears it together with the reload counter, so that update starts the next charge from zero.
 */
#include "weapons/Weapon_BallBouncer.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/ArmedShip.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/WeaponManager.h"

void Weapon_BallBouncer::Upgrade() { upgradeLevel += 1; }

void Weapon_BallBouncer::ResetWeapon() {
  Weapon::ResetWeapon();
  SetChargeGlow(chargeEffect.get(), 0.0f, glowScale);
}

void Weapon_BallBouncer::BallLost() {
  currentBall = nullptr;
  reloadCounter = 0.0f;
}

void Weapon_BallBouncer::update() {
  // No new charge while a ball is in play.
  if (currentBall || !ChargeCompleted(chargeEffect.get(), glowScale)) return;
  SpawnBall();
  SetChargeGlow(chargeEffect.get(), 0.0f, glowScale);
}

void Weapon_BallBouncer::SpawnBall() {
  WeaponManager* manager = weaponManager.get();
  const glm::vec3 nose = manager->SpawnPosition();
  kv::GameObject* object = world().instantiate(projectileTemplate, manager->projectileParent.get());
  if (object == nullptr) return;
  object->transform().set_position(nose);
  object->set_tag(manager->projectileTag);
  auto* ball = object->get_component<Projectile_Weapon_BallBouncer>();
  if (ball == nullptr) return;
  currentBall = ball;
  ball->weapon_BallBouncer = this;
  // Scales the template's own speed before Setup, which is passed kKeepTemplateSpeed. With 0.08
  // per upgrade, three upgrades give 1.24 times the speed.
  ball->speed *= 1.0f + speedPerUpgrade * static_cast<float>(upgradeLevel);
  kv::GameObject* ship = manager->player ? &manager->player->game_object() : manager->ShipObject();
  ball->Setup(manager->projectileOwner, ProjectileMovement::Forward, ship, nose.y, manager->projectileColor, true,
              Projectile::kKeepTemplateSpeed, 1.0f);
}
