#include "weapons/PlayerShot.h"

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/ArmedShip.h"
#include "weapons/Projectile.h"
#include "weapons/ShotFade.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

Projectile* SpawnPlayerShot(Weapon& weapon, const PlayerShot& shot) {
  WeaponManager* manager = weapon.weaponManager.get();
  if (manager == nullptr) return nullptr;
  const glm::vec3 nose = manager->SpawnPosition();
  kv::GameObject* object = weapon.world().instantiate(weapon.projectileTemplate, manager->projectileParent.get());
  if (object == nullptr) return nullptr;
  object->transform().set_position(shot.at.value_or(nose) + glm::vec3(shot.xOffset, 0.0f, 0.0f));
  object->set_tag(manager->projectileTag);
  auto* projectile = object->get_component<Projectile>();
  if (projectile == nullptr) return nullptr;
  projectile->speed *= shot.speedFactor;
  if (shot.damage >= 0.0f) projectile->damage = shot.damage;
  if (shot.silent) projectile->hasAudioSource = false;
  if (shot.scaleFactor != 1.0f) {
    const glm::vec3 s = object->transform().local_scale();
    object->transform().set_local_scale({s.x * shot.scaleFactor, s.y * shot.scaleFactor, 1.0f});
  }
  // NOTE: the family's shots start from the local ship even in an online
  // match; only the plain gun and the snowball follow an online ship.
  kv::GameObject* ship = manager->player ? &manager->player->game_object() : manager->ShipObject();
  projectile->Setup(manager->projectileOwner, shot.movement, ship, nose.y, manager->projectileColor, true,
                    Projectile::kKeepTemplateSpeed, 1.0f);
  // In a two-player fight a shot fades past the middle, like the plain gun's.
  if (GameMode* mode = GameModeManager::Current(); mode != nullptr && !mode->IsSolo() && !manager->isVersus)
    object->add_component<ShotFade>()->direction = object->transform().local_position().y < 0.0f ? 1.0f : -1.0f;
  return projectile;
}
