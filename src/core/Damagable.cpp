#include "core/Damagable.h"

#include <algorithm>

#include "core/MatchHooks.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

void Damagable::GetHit(Projectile*) {}
void Damagable::GetHit(BossSpecialAttack*) {}

bool Damagable::ListsOpponent(std::string_view tag) const {
  return std::find(opponentTags.begin(), opponentTags.end(), tag) != opponentTags.end();
}

void Damagable::ColliderHit(kv::BoxCollider* other) {
  if (other == nullptr) return;
  kv::GameObject& hitter = other->game_object();
  if (!ListsOpponent(hitter.tag())) return;
  if (auto* projectile = hitter.get_component<Projectile>()) {
    GetHit(projectile);
    return;
  }
  const MatchHooks& hooks = MatchHooks::Of(world());
  if (hooks.specialAttackOf) {
    if (BossSpecialAttack* attack = hooks.specialAttackOf(hitter)) GetHit(attack);
  }
}

void Damagable::ColliderHit_MissingProjectile(std::string_view tag) {
  if (!ListsOpponent(tag)) return;
  // NOTE: the placeholder needs an object of its own, because a hit explodes
  // the shot it is given; it is removed again at the end of the frame.
  kv::GameObject* placeholder = world().create_object("Projectile");
  placeholder->set_tag(std::string(tag));
  auto* projectile = placeholder->add_component<Projectile>();
  GetHit(projectile);
  world().destroy(placeholder);
}
