/*
 * Routes a hit to the GetHit overload for its kind: a bare box is handed to the Hitter on its
 * object, while a known hitter must first pass opponentTags.
 */
#include "core/Damagable.h"

#include "engine/box_collider.h"
#include "engine/game_object.h"

// The base ignores both kinds of hit, so a receiver overrides those that affect it.
void Damagable::GetHit(Projectile*) {}
void Damagable::GetHit(BossSpecialAttack*) {}

void Damagable::ColliderHit(kv::BoxCollider* other) {
  if (other == nullptr) return;
  if (auto* hitter = other->game_object().get_component<Hitter>()) hitter->HitReceiver(*this);
}

void Damagable::ColliderHit(Projectile& projectile, Team hitter) {
  if (opponentTags.Accepts(hitter)) GetHit(&projectile);
}

void Damagable::ColliderHit(BossSpecialAttack& attack, Team hitter) {
  if (opponentTags.Accepts(hitter)) GetHit(&attack);
}
