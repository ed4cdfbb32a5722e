/*
 * Implements the shared pick-up behaviour: a cheap query by bounds and team, then an exact overlap
 * test, then a virtual hook that a subclass fills in. The base hooks do nothing, except that a
 * projectile hit is passed on to Collect(). Neither coll nor a per-frame call is set up here, so a
 * subclass must assign coll and call CheckColliders() itself.
 */
#include "modes/Collectable.h"

#include "core/ColliderManager.h"
#include "core/TypeIndex.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "players/Player.h"
#include "weapons/OnlineShip.h"

void Collectable::awake() {
  TypeIndex::Of(world()).Add(this);
  // Looked up before hiding, because ForceHide() stops this animator.
  if (!animator) animator = get_component<kv::Animator>();
  if (hideByDefault) ForceHide();
}

void Collectable::on_destroy() { TypeIndex::Of(world()).Remove(this); }

void Collectable::on_enable() {
  // awake() has just hidden a new collectable; this covers re-enabling.
  if (hideByDefault) ForceHide();
}

void Collectable::Delete() { world().destroy(&game_object()); }

// The limits are exclusive, so x = 650 is still inside and 650.1 is out.
bool Collectable::OutOfBounds() {
  const glm::vec3 p = transform().local_position();
  return p.y < -kBoundY || p.y > kBoundY || p.x < -kBoundX || p.x > kBoundX;
}

void Collectable::CheckColliders() {
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr || coll == nullptr) return;
  // Only ships pick things up; pick-up effects never change the registry.
  registry->ForEachHit(coll->bounds(), teams::kShips,
                       [this](kv::BoxCollider& box, const ColliderManager::Entry&) { CheckColliderBounds(&box); });
}

// isActive is not tested on this path, so a caller that wants inactive items ignored must check it
// first.
void Collectable::CheckColliderBounds(kv::BoxCollider* collider) {
  if (coll == nullptr || collider == nullptr || !coll->overlaps(*collider)) return;
  if (Player* ship = collider->get_component<Player>()) CollidedWithPlayer(ship);
  else if (OnlineShip* online = collider->get_component<OnlineShip>()) CollidedWithPlayer_Online(online);
}

void Collectable::CheckProjectileColliderBounds(kv::BoxCollider* projectileCollider) {
  if (!collectableByProjectile || !isActive) return;
  if (coll != nullptr && projectileCollider != nullptr && coll->overlaps(*projectileCollider))
    CollidedWithProjectile();
}

void Collectable::CollidedWithPlayer(Player*) {}
void Collectable::CollidedWithPlayer_Online(OnlineShip*) {}
void Collectable::CollidedWithProjectile() { Collect(); }
void Collectable::Collect() {}

// Nothing here restores the x and y scale; the animation played afterwards has to.
void Collectable::ForceHide() {
  if (kv::Animator* a = animator.get()) a->stop();
  const glm::vec3 s = transform().local_scale();
  transform().set_local_scale({0.0f, 0.0f, s.z});
}

// Delayed calls don't cancel each other: Show(2) followed by Hide(1) plays Disappear after one
// second and Appear after two.
void Collectable::Show(float delay) {
  if (!animator) return;
  if (delay <= 0.0f) StartAndPlay("Appear");
  else start_routine(PlayAfter(delay, "Appear"));
}

void Collectable::Hide(float delay) {
  if (!animator) return;
  if (delay <= 0.0f) StartAndPlay("Disappear");
  else start_routine(PlayAfter(delay, "Disappear"));
}

void Collectable::StartAndPlay(const char* state) {
  // A template may hold its player switched off until the first animation.
  if (kv::Animator* a = animator.get()) {
    a->set_enabled(true);
    a->play(state);
  }
}

// The pointer is held across the wait, so pass string literals.
kv::Routine Collectable::PlayAfter(float delay, const char* state) {
  co_await kv::wait(delay);
  StartAndPlay(state);
}
