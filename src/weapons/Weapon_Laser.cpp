/*
 * Charges each frame and spawns a beam when the charge completes. The beam takes its x and z from
 * the spawn point but stands at y = 0, while Setup still receives the nose's own y. ResetWeapon
 * also returns the glow to zero.
 */
#include "weapons/Weapon_Laser.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/ArmedShip.h"
#include "weapons/Projectile_Weapon_Laser.h"
#include "weapons/WeaponManager.h"

void Weapon_Laser::ResetWeapon() {
  Weapon::ResetWeapon();
  SetChargeGlow(chargeEffect.get(), 0.0f, glowScale);
}

void Weapon_Laser::update() {
  if (ChargeCompleted(chargeEffect.get(), glowScale)) SpawnBeam();
}

Projectile_Weapon_Laser* Weapon_Laser::SpawnBeam() {
  WeaponManager* manager = weaponManager.get();
  const glm::vec3 nose = manager->SpawnPosition();
  kv::GameObject* object = world().instantiate(projectileTemplate, manager->projectileParent.get());
  if (object == nullptr) return nullptr;
  // On the middle line, straight across from the nose.
  object->transform().set_position({nose.x, 0.0f, nose.z});
  object->set_tag(manager->projectileTag);
  auto* beam = object->get_component<Projectile_Weapon_Laser>();
  if (beam == nullptr) return nullptr;
  // Prefers the manager's player and falls back to ShipObject when there is none, so Setup gets
  // the ship in either case.
  kv::GameObject* ship = manager->player ? &manager->player->game_object() : manager->ShipObject();
  beam->Setup(manager->projectileOwner, ProjectileMovement::Forward, ship, nose.y, manager->projectileColor, true,
              Projectile::kKeepTemplateSpeed, 1.0f);
  return beam;
}
