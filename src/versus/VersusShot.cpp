/*
 * Creates one projectile for a versus weapon and prepares it before handing it back. The weapon
 * supplies the template, while its manager supplies the spawn point, parent, tag, owner and
 * colour. The finished projectile is registered with the ProjectileManager, and the caller may
 * still change its speed through the returned pointer.
 */
#include "versus/VersusShot.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileManager.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_VS.h"

Projectile* SpawnVersusShot(Weapon_VS& weapon, float xOffset, ProjectileMovement movement, float scale) {
  WeaponManager* manager = weapon.weaponManager.get();
  if (manager == nullptr) return nullptr;
  kv::GameObject* spawn = manager->projectileSpawnPosition.get();
  // Without a spawn point the shot starts from the manager's own position.
  glm::vec3 at = spawn != nullptr ? spawn->transform().position() : manager->transform().position();
  at.x += xOffset;
  kv::GameObject* shot = weapon.world().instantiate(weapon.projectileTemplate, manager->projectileParent.get());
  if (shot == nullptr) return nullptr;
  // The factor multiplies the template's own size: a local scale of 1.5 with a factor of 2 becomes
  // 3.
  if (scale != 1.0f) {
    glm::vec3 s = shot->transform().local_scale();
    shot->transform().set_local_scale({s.x * scale, s.y * scale, s.z * scale});
  }
  shot->transform().set_position(at);
  shot->set_tag(manager->projectileTag);
  auto* projectile = shot->get_component<Projectile>();
  if (projectile == nullptr) return nullptr;
  projectile->acceleration = 0.0f;
  // Callers multiply on top of this half: a template speed of 10 becomes 5 here, and a weapon's
  // factor of 1.8 then makes it 9.
  projectile->speed *= 0.5f;
  projectile->Setup(manager->projectileOwner, movement, manager->ShipObject(), at.y, manager->projectileColor, true,
                    Projectile::kKeepTemplateSpeed, 1.0f);
  if (manager->isOnline) projectile->SetOnline(manager->playerOnline);
  if (ProjectileManager* projectiles = ProjectileManager::Instance()) projectiles->AddProjectile(projectile);
  return projectile;
}
