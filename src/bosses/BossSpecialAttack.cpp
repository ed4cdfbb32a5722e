/*
 * Runs an attack that its animation drives: the Explode event plays the sound, opens the damage
 * window and starts a routine that sets off the explosion groups in turn. While the window is
 * open, update tests the collider against ships and hits a ship on first contact. The window
 * closes after the last group, or once the owning boss is no longer current. The Delete event
 * removes the object.
 */
#include "bosses/BossSpecialAttack.h"

#include <algorithm>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/EarthShake.h"
#include "core/Explosion.h"
#include "core/SoundPlayer.h"
#include "core/TypeIndex.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"

void BossSpecialAttack::awake() {
  TypeIndex::Of(world()).Add(this);
  // The animation's events call in here: the warning ends, the attack ends.
  if (auto* animator = get_component<kv::Animator>()) {
    animator->on_event("Explode", [this] { Explode(); });
    animator->on_event("Delete", [this] { Delete(); });
  }
}

void BossSpecialAttack::on_destroy() { TypeIndex::Of(world()).Remove(this); }

// NOTE: the weapon tags the attack right after making it, so the tag is read
// at the first question, not when it wakes.
Team BossSpecialAttack::HitTeam() const { return hitTeam_.Get(game_object()); }

void BossSpecialAttack::HitReceiver(Damagable& receiver) { receiver.ColliderHit(*this, HitTeam()); }

void BossSpecialAttack::start() {
  if (coll == nullptr) coll = get_component<kv::BoxCollider>();
}

// Zero and negative speeds are ignored, since both this method and Detonate divide by the speed. A
// speed of 2 doubles the animation's pace and halves each explosionSpeed.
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
    if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(audioSource);
  }
  canDealDamage = true;
  // A repeated Explode starts over from the first group instead of running two sequences side by
  // side.
  if (detonation_) stop_routine(detonation_);
  detonation_ = start_routine(Detonate());
}

void BossSpecialAttack::Delete() { world().destroy(&game_object()); }

bool BossSpecialAttack::BossIsCurrent() const { return IsCurrentBoss(myBoss.get()); }

kv::Routine BossSpecialAttack::Detonate() {
  for (auto& group : explosions) {
    // Skips the wait as well, so once the boss is gone the remaining groups are passed over at
    // once.
    if (!BossIsCurrent()) continue;
    for (auto& ref : group.explosionPairs)
      if (Explosion* explosion = ref.get()) explosion->ExplodeSpecialAttack();
    if (EarthShake* shake = EarthShake::Instance()) shake->StartEarthShake();
    // The default delay of 0.015 seconds becomes 0.01 at a speed of 1.5.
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
    // Closes the window and ends the sequence together, so no further group goes off for a boss
    // that is gone.
    canDealDamage = false;
    StopDetonation();
    return;
  }
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr || coll == nullptr) return;
  const Team team = HitTeam();
  registry->ForEachHit(coll->bounds(), teams::kShips, [&](kv::BoxCollider& box, const ColliderManager::Entry& entry) {
    kv::GameObject& object = box.game_object();
    const bool caught = std::any_of(coughtPlayers.begin(), coughtPlayers.end(),
                                    [&](const kv::Ref<kv::GameObject>& p) { return p.get() == &object; });
    if (caught) return;
    // Noted before the hit is delivered, so a ship that stays inside the collider is not hit again
    // in the next frame.
    coughtPlayers.emplace_back(&object);
    if (Damagable* damagable = entry.receiver.get()) damagable->ColliderHit(*this, team);
  });
}
