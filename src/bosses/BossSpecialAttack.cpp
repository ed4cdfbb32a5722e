/*
 * Plays out one special attack: animation events start the detonation and later destroy the
 * object, while update hurts the ships inside the collider. The flag canDealDamage joins the two
 * halves: Explode raises it, the Detonate routine lowers it after the last group, and update
 * lowers it early and stops the routine once the boss is no longer current.
 */
#include "bosses/BossSpecialAttack.h"

#include <algorithm>

#include "bosses/Boss.h"
#include "bosses/BossHooks.h"
#include "bosses/BossManager.h"
#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/EarthShake.h"
#include "core/Explosion.h"
#include "core/MatchHooks.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"

void BossSpecialAttack::awake() {
  // The animation's events call in here: the warning ends, the attack ends.
  if (auto* animator = get_component<kv::Animator>()) {
    animator->on_event("Explode", [this] { Explode(); });
    animator->on_event("Delete", [this] { Delete(); });
  }
}

void BossSpecialAttack::start() {
  if (coll == nullptr) coll = get_component<kv::BoxCollider>();
}

// Call it once per attack: speed is replaced, but explosionSpeed is multiplied by 1/newSpeed in
// place, so repeated calls compound, 2 and then 2 again giving a quarter. Zero and negative values
// are ignored, which keeps the divisions by speed valid.
void BossSpecialAttack::SetSpeed(float newSpeed) {
  if (newSpeed <= 0.0f) return;
  speed = newSpeed;
  if (auto* animator = get_component<kv::Animator>()) animator->speed = newSpeed;
  for (auto& group : explosions)
    for (auto& ref : group.explosionPairs)
      if (Explosion* explosion = ref.get()) explosion->explosionSpeed *= 1.0f / newSpeed;
}

void BossSpecialAttack::Explode() {
  if (!audioSource.empty()) {
    const MatchHooks& hooks = MatchHooks::Of(world());
    if (hooks.playSound) hooks.playSound(audioSource);
  }
  canDealDamage = true;
  // A running detonation is stopped first, or two routines would share detonation_ and the older
  // could no longer be stopped.
  if (detonation_) stop_routine(detonation_);
  detonation_ = start_routine(Detonate());
}

void BossSpecialAttack::Delete() { world().destroy(&game_object()); }

bool BossSpecialAttack::BossIsCurrent() const { return IsCurrentBoss(myBoss.get()); }

kv::Routine BossSpecialAttack::Detonate() {
  for (auto& group : explosions) {
    if (!BossIsCurrent()) continue;
    for (auto& ref : group.explosionPairs)
      if (Explosion* explosion = ref.get()) explosion->ExplodeSpecialAttack();
    if (EarthShake* shake = EarthShake::Instance()) shake->StartEarthShake();
    // With a delay of 0.015 and speed 1, the tenth group follows the first by about 0.135 seconds;
    // speed 2 halves that.
    co_await kv::wait(explosionDelay / speed);
  }
  canDealDamage = false;
  detonation_ = {};
}

void BossSpecialAttack::StopDetonation() {
  if (detonation_) stop_routine(detonation_);
  detonation_ = {};
}

void BossSpecialAttack::update() {
  if (!canDealDamage) return;
  if (!BossIsCurrent()) {
    canDealDamage = false;
    StopDetonation();
    return;
  }
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr || coll == nullptr) return;
  const kv::Bounds own = coll->bounds();
  std::vector<ColliderManager::Entry>& entries = registry->GetColliders();
  // NOTE: by index, because a hit may explode a ship, which takes it out of
  // the registry during this walk.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    kv::BoxCollider* entry = entries[i].get();
    if (entry == nullptr) continue;
    kv::GameObject& object = entry->game_object();
    if (object.compare_tag("Boss") || !object.compare_tag("Player")) continue;
    if (!own.intersects(entry->bounds())) continue;
    const bool caught = std::any_of(coughtPlayers.begin(), coughtPlayers.end(),
                                    [&](const kv::Ref<kv::GameObject>& p) { return p.get() == &object; });
    if (caught) continue;
    // Recorded before the hit goes out and not removed again in this class, so a ship that stays
    // inside for many frames is hurt once.
    coughtPlayers.emplace_back(&object);
    if (auto* damagable = object.get_component<Damagable>()) damagable->ColliderHit(coll);
    const BossHooks& hooks = BossHooks::Of(world());
    if (hooks.specialAttackHit) hooks.specialAttackHit(object);
  }
}
