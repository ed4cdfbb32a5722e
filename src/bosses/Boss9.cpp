/*
 * Runs the companion side of a boss fight with two helpers. Spawning reveals both companions,
 * registers their colliders and scales their health; after that, shooting and collider changes on
 * the main boss are passed on to both. A companion's death comes back through its own component as
 * CompanionDestroyed(), which counts down and appends a weapon to the main boss. The references
 * may be empty, so they are tested before use.
 */
#include "bosses/Boss9.h"

#include "bosses/Boss9_Companion.h"
#include "bosses/BossReveal.h"
#include "core/ColliderManager.h"
#include "core/Explosion.h"
#include "core/GameModeManager.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"

namespace {

// A reveal without a box falls through to the companion's own collider; null comes back when
// neither has one.
kv::BoxCollider* ColliderOf(Boss* companion, BossReveal* reveal) {
  // The reveal's object carries the companion's collider.
  if (reveal != nullptr)
    if (auto* box = reveal->get_component<kv::BoxCollider>()) return box;
  return companion != nullptr ? companion->get_component<kv::BoxCollider>() : nullptr;
}

}  // namespace

void Boss9::Spawn() {
  ColliderManager* registry = ColliderManager::Instance();
  GameMode* mode = GameModeManager::Current();
  const float modifier = mode != nullptr ? mode->bossHealthModifier : 1.0f;
  const std::pair<Boss*, BossReveal*> pairs[] = {{companion1.get(), companion1Reveal.get()},
                                                 {companion2.get(), companion2Reveal.get()}};
  for (const auto& [companion, reveal] : pairs) {
    if (reveal != nullptr) reveal->Reveal();
    if (registry != nullptr)
      if (kv::BoxCollider* box = ColliderOf(companion, reveal)) registry->AddCollider(box);
    if (companion == nullptr) continue;
    if (Explosion* shared = Explosion::Instance()) companion->explosionEffect = shared;
    // Health and maximum take the same factor, so their ratio holds: 200 of 200 at 1.5 becomes 300
    // of 300. A second Spawn() would scale the already scaled values again.
    companion->health *= modifier;
    companion->maxHealth *= modifier;
  }
}

void Boss9::StartShooting() {
  for (Boss* companion : {companion1.get(), companion2.get()})
    if (companion != nullptr) companion->StartShooting();
}

void Boss9::StopShooting() {
  for (Boss* companion : {companion1.get(), companion2.get()})
    if (companion != nullptr) companion->StopShooting();
}

void Boss9::AddedCollider() {
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr) return;
  if (Boss* c = companion1.get()) registry->AddCollider(ColliderOf(c, companion1Reveal.get()));
  if (Boss* c = companion2.get()) registry->AddCollider(ColliderOf(c, companion2Reveal.get()));
}

void Boss9::RemovedCollider() {
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr) return;
  if (Boss* c = companion1.get()) registry->RemoveCollider(ColliderOf(c, companion1Reveal.get()));
  if (Boss* c = companion2.get()) registry->RemoveCollider(ColliderOf(c, companion2Reveal.get()));
}

void Boss9::GetDestroyed() {
  RemovedCollider();
  for (Boss* companion : {companion1.get(), companion2.get()}) {
    if (companion == nullptr) continue;
    companion->StopShooting();
    companion->ShatterProjectiles();
  }
}

void Boss9::CompanionDestroyed() {
  companionsRemaining -= 1;
  Boss* boss = myBoss.get();
  if (boss == nullptr) return;
  // The count starts at 2, so the first death adds weapon1Companion and the second
  // weapon0Companion; further calls go negative and add nothing.
  if (companionsRemaining == 1) boss->weapons.push_back(weapon1Companion);
  if (companionsRemaining == 0) boss->weapons.push_back(weapon0Companion);
}

void Boss9_Companion::GetDestroyed() {
  if (Boss9* main = myBoss.get()) main->CompanionDestroyed();
}
