/*
 * Counts frame time while activated and spawns one forward shot when reloadTime is reached.
 * SpawnProjectile takes its position, tag, colour and owner from the manager, sets the shot up,
 * numbers it with currentID and registers it with the ProjectileManager if there is one. It does
 * not look at the reload clock, so a direct call fires at once.
 */
#include "weapons/Weapon_Default.h"

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileManager.h"
#include "weapons/ShotFade.h"
#include "weapons/WeaponManager.h"

void Weapon_Default::Activate() { Weapon::Activate(); }
void Weapon_Default::Stop() { Weapon::Stop(); }
void Weapon_Default::Upgrade() { Weapon::Upgrade(); }

void Weapon_Default::update() {
  if (!isActivated) return;
  reloadCounter += world().time().delta_time;
  // NOTE: at most one shot per frame; what lies beyond reloadTime is dropped.
  if (reloadCounter >= reloadTime) {
    reloadCounter = 0.0f;
    SpawnProjectile();
  }
}

Projectile* Weapon_Default::SpawnProjectile() {
  WeaponManager* manager = weaponManager.get();
  if (manager == nullptr) return nullptr;
  const glm::vec3 at = manager->SpawnPosition();
  kv::GameObject* shot = world().instantiate(projectileTemplate, manager->projectileParent.get());
  if (shot == nullptr) return nullptr;
  shot->transform().set_position(at);
  shot->set_tag(manager->projectileTag);
  auto* projectile = shot->get_component<Projectile>();
  if (projectile == nullptr) return nullptr;
  projectile->damage = 0.95f;
  projectile->Setup(manager->projectileOwner, ProjectileMovement::Forward, manager->ShipObject(), at.y,
                    manager->projectileColor, true, Projectile::kKeepTemplateSpeed, 1.0f);
  if (manager->isOnline) projectile->SetOnline(manager->playerOnline);
  // Only modes that are neither solo nor versus fade their shots. The side is read from where the
  // shot starts: local y = -400 gives direction 1, y = 400 gives -1.
  if (GameMode* mode = GameModeManager::Current(); mode != nullptr && !mode->IsSolo() && !manager->isVersus)
    shot->add_component<ShotFade>()->direction = shot->transform().local_position().y < 0.0f ? 1.0f : -1.0f;
  projectile->id = currentID++;
  if (ProjectileManager* projectiles = ProjectileManager::Instance()) projectiles->AddProjectile(projectile);
  return projectile;
}
