/*
 * Throws collectable discs on a reload clock and turns them into shots later. Throw adds each disc
 * to currentCollectables, and that list decides what happens next: Collect trades a listed disc
 * for a homing shot, while FireAll trades all that are left for plain ones. FireAll runs when the
 * player explodes, or on Stop when no match is in progress.
 */
#include "weapons/Weapon_DiscLauncher.h"

#include <algorithm>
#include <cmath>

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/world.h"
#include "weapons/ArmedShip.h"
#include "weapons/DiscFlight.h"
#include "weapons/PlayerShot.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"

void Weapon_DiscLauncher::update() {
  if (!isActivated || !weaponManager) return;
  reloadCounter += world().time().delta_time;
  if (reloadCounter < reloadTime) return;
  // Must come before the count below, or discs that no longer exist would still take up places and
  // block the throw.
  ForgetGone();
  // NOTE: the launcher stays ready while the field is full and throws as
  // soon as a disc is gone.
  if (currentCollectables.size() >= kMaxDiscs) return;
  reloadCounter = 0.0f;
  Throw();
}

// Example for p = 100: the edges are 580 away on the left and 380 on the right. A reach of 300 is
// nearer to 380, so the disc lands in 210 to 480; a reach of 600 is nearer to 580, so it lands in
// -480 to -10. A tie goes right.
float Weapon_DiscLauncher::LandingX(float p) {
  kv::Random& random = world().random();
  const float r = random.range(kMinThrow, kMaxThrow);
  // A draw between two bounds takes them in either order, so near an edge a
  // disc may land beyond it.
  if (std::abs(std::abs(-kArenaEdge - p) - r) < std::abs(std::abs(kArenaEdge - p) - r))
    return random.range(-kArenaEdge, p - kClearance);
  return random.range(p + kClearance, kArenaEdge);
}

void Weapon_DiscLauncher::Throw() {
  WeaponManager* manager = weaponManager.get();
  const ArmedShip* ship = manager->player.get();
  const glm::vec3 nose = manager->SpawnPosition();
  kv::GameObject* disc = world().instantiate(discCollectableTemplate, manager->projectileParent.get());
  if (disc == nullptr) return;
  disc->transform().set_position(nose);
  disc->set_tag(manager->projectileTag);
  const bool isRed = manager->projectileOwner != ProjectileOwner::PlayerBlue;
  const float shipX = ship != nullptr ? ship->transform().local_position().x : 0.0f;
  const float y = disc->transform().local_position().y + (isRed ? -kDrop : kDrop);
  if (DiscFlight* flight = disc->get_component<DiscFlight>())
    flight->Throw({LandingX(shipX), y, 0.0f}, isRed, manager->projectileColor);
  disc->set_active(true);
  currentCollectables.emplace_back(disc);
}

void Weapon_DiscLauncher::Collect(kv::Component* collectable) {
  if (collectable == nullptr) return;
  kv::GameObject* disc = &collectable->game_object();
  const auto listed = std::find_if(currentCollectables.begin(), currentCollectables.end(),
                                   [&](const kv::Ref<kv::GameObject>& ref) { return ref.get() == disc; });
  if (listed == currentCollectables.end()) return;  // not one of this launcher's discs
  currentCollectables.erase(listed);
  if (!isActivated) return;
  // Read before the disc is destroyed, because the shot starts where the disc lay.
  const glm::vec3 at = disc->transform().position();
  world().destroy(disc);
  if (Projectile* shot = SpawnPlayerShot(*this, {.movement = ProjectileMovement::Forward, .at = at}))
    shot->TowardsBoss(homing);
}

void Weapon_DiscLauncher::Stop() {
  Weapon::Stop();
  // Between levels the discs go off at once; a ship that was hit keeps them.
  GameMode* mode = GameModeManager::Current();
  // Having no game mode counts as no match in progress.
  if (mode == nullptr || !mode->GetMatchInProgress()) FireAll();
}

void Weapon_DiscLauncher::PlayerExploded() { FireAll(); }

void Weapon_DiscLauncher::FireAll() {
  std::vector<kv::Ref<kv::GameObject>> discs;
  // Empties the member list before any disc is destroyed or shot spawned, so the loop walks a
  // private copy and no disc can be fired twice.
  discs.swap(currentCollectables);
  for (const auto& ref : discs) {
    kv::GameObject* disc = ref.get();
    if (disc == nullptr) continue;
    const glm::vec3 at = disc->transform().position();
    world().destroy(disc);
    SpawnPlayerShot(*this, {.movement = ProjectileMovement::Forward, .at = at, .silent = true});
  }
}

void Weapon_DiscLauncher::ForgetGone() {
  std::erase_if(currentCollectables, [](const kv::Ref<kv::GameObject>& ref) { return !ref; });
}
