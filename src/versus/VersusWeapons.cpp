/*
 * Gives the versus weapons 2 to 9 their firing patterns. Each Shoot asks TakeShot first and fires
 * only when it agrees; SpawnProjectile then builds the pattern, for all but the beam from
 * SpawnVersusShot with an offset, a movement and a scale. Weapon_VS_6 sets its beam up by itself,
 * and the bursts of Weapon_VS_7 and Weapon_VS_8 run as routines. AddVersusWeapon turns a class
 * name into the matching component.
 */
#include "versus/VersusWeapons.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "versus/VersusShot.h"
#include "weapons/Projectile.h"
#include "weapons/Projectile_Weapon_Laser.h"
#include "weapons/WeaponManager.h"

namespace {

constexpr float kHeavyScale = 2.0f;
// The speed factors act on a speed that SpawnVersusShot has already halved: a heavy shot flies at
// 0.5 * 0.6 = 0.3 of its template's speed, a fast one at 0.5 * 1.8 = 0.9.
constexpr float kHeavySpeed = 0.6f;
constexpr float kFastSpeed = 1.8f;

// Shared by Weapon_VS_5 and Weapon_VS_9. The shot can be null, and then there is no speed to
// change.
void Heavy(Weapon_VS& weapon) {
  if (Projectile* p = SpawnVersusShot(weapon, 0.0f, ProjectileMovement::Forward, kHeavyScale)) p->speed *= kHeavySpeed;
}

}  // namespace

void Weapon_VS_2::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_2::SpawnProjectile() {
  if (Projectile* p = SpawnVersusShot(*this, 0.0f, ProjectileMovement::Forward)) p->speed *= kFastSpeed;
}

void Weapon_VS_3::Shoot(bool forced) {
  // TakeShot is asked once for the whole pattern, not once for each projectile.
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_3::SpawnProjectile() {
  // Two forward shots, kOffset to either side of the spawn point, both at the plain halved speed.
  SpawnVersusShot(*this, kOffset, ProjectileMovement::Forward);
  SpawnVersusShot(*this, -kOffset, ProjectileMovement::Forward);
}

void Weapon_VS_4::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_4::SpawnProjectile() {
  // The same pair as in Weapon_VS_3, but with the Central movement.
  SpawnVersusShot(*this, kOffset, ProjectileMovement::Central);
  SpawnVersusShot(*this, -kOffset, ProjectileMovement::Central);
}

void Weapon_VS_5::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_5::SpawnProjectile() { Heavy(*this); }

void Weapon_VS_6::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_6::SpawnProjectile() {
  WeaponManager* manager = weaponManager.get();
  // The beam does not go through SpawnVersusShot, so the manager has to be checked here.
  if (manager == nullptr) return;
  kv::GameObject* spawn = manager->projectileSpawnPosition.get();
  const glm::vec3 nose = spawn != nullptr ? spawn->transform().position() : manager->transform().position();
  // The beam keeps its template's size and stands on the middle line.
  kv::GameObject* shot = world().instantiate(projectileTemplate, manager->projectileParent.get());
  if (shot == nullptr) return;
  // Only x and z come from the ship. For a nose at (-4, 2, 0) the beam stands at (-4, 0, 0), while
  // Setup below still receives the height 2.
  shot->transform().set_position({nose.x, 0.0f, nose.z});
  shot->set_tag(manager->projectileTag);
  auto* beam = shot->get_component<Projectile_Weapon_Laser>();
  if (beam == nullptr) return;
  // Without speed and acceleration the beam stays where it was placed.
  beam->speed = 0.0f;
  beam->acceleration = 0.0f;
  beam->Setup(manager->projectileOwner, ProjectileMovement::Forward, manager->ShipObject(), nose.y,
              manager->projectileColor, true, Projectile::kKeepTemplateSpeed, 1.0f);
  if (manager->isOnline) beam->SetOnline(manager->playerOnline);
  // The beam begins harmless; WaitForDamage turns its damage on after kHarmlessSeconds.
  beam->canDamage = false;
  start_routine(WaitForDamage(beam));
}
kv::Routine Weapon_VS_6::WaitForDamage(kv::Ref<Projectile_Weapon_Laser> projectile) {
  co_await kv::wait(kHarmlessSeconds);
  // The reference is looked up only after the wait, because the beam may be gone by then.
  if (Projectile_Weapon_Laser* beam = projectile.get()) beam->canDamage = true;
}

void Weapon_VS_7::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_7::SpawnProjectile() {
  // Without a manager every shot of the burst would come to nothing, so the routine is not
  // started.
  if (weaponManager) start_routine(DelayedSpawnProjectiles());
}
kv::Routine Weapon_VS_7::DelayedSpawnProjectiles() {
  for (int shot = 0; shot < kShots; ++shot) {
    // The first shot leaves at once and a wait stands before each later one, so a burst of four
    // would take three intervals, with no wait after the last.
    if (shot > 0) co_await kv::wait(kInterval);
    // The spawn point is read anew: the burst follows the moving ship.
    SpawnVersusShot(*this, world().random().range(-kSpread, kSpread), ProjectileMovement::Central);
  }
}

void Weapon_VS_8::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_8::SpawnProjectile() {
  if (weaponManager) start_routine(DelayedSpawnProjectiles());
}
// Timed like the burst of Weapon_VS_7, but without the random offset: each shot starts at the
// spawn point's own x.
kv::Routine Weapon_VS_8::DelayedSpawnProjectiles() {
  for (int shot = 0; shot < kShots; ++shot) {
    if (shot > 0) co_await kv::wait(kInterval);
    SpawnVersusShot(*this, 0.0f, ProjectileMovement::Central);
  }
}

void Weapon_VS_9::Shoot(bool forced) {
  if (TakeShot(forced)) SpawnProjectile();
}
void Weapon_VS_9::SpawnProjectile() {
  // Three projectiles for one taken shot: a heavy one flying Forward in the middle and a normal
  // one with Central movement on each side.
  Heavy(*this);
  SpawnVersusShot(*this, kOffset, ProjectileMovement::Central);
  SpawnVersusShot(*this, -kOffset, ProjectileMovement::Central);
}

// The name has to match exactly, upper and lower case included. An unknown name adds no component
// and gives null, so callers have to check the result, and a new weapon class needs its own line
// here.
Weapon_VS* AddVersusWeapon(kv::GameObject& object, const std::string& member) {
  if (member == "Weapon_VS_Default") return object.add_component<Weapon_VS_Default>();
  if (member == "Weapon_VS_2") return object.add_component<Weapon_VS_2>();
  if (member == "Weapon_VS_3") return object.add_component<Weapon_VS_3>();
  if (member == "Weapon_VS_4") return object.add_component<Weapon_VS_4>();
  if (member == "Weapon_VS_5") return object.add_component<Weapon_VS_5>();
  if (member == "Weapon_VS_6") return object.add_component<Weapon_VS_6>();
  if (member == "Weapon_VS_7") return object.add_component<Weapon_VS_7>();
  if (member == "Weapon_VS_8") return object.add_component<Weapon_VS_8>();
  if (member == "Weapon_VS_9") return object.add_component<Weapon_VS_9>();
  return nullptr;
}
