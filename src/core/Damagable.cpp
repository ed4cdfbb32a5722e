#include "core/Damagable.h"

#include "bosses/BossSpecialAttack.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

void Damagable::GetHit(Projectile*) {}
void Damagable::GetHit(BossSpecialAttack*) {}

void Damagable::ColliderHit(kv::BoxCollider* other) {
  if (other == nullptr) return;
  kv::GameObject& hitter = other->game_object();
  if (auto* projectile = hitter.get_component<Projectile>()) {
    ColliderHit(*projectile);
    return;
  }
  if (auto* attack = hitter.get_component<BossSpecialAttack>()) ColliderHit(*attack, TeamOfTag(hitter.tag()));
}

void Damagable::ColliderHit(Projectile& projectile) {
  if (opponentTags.Accepts(projectile.HitTeam())) GetHit(&projectile);
}

void Damagable::ColliderHit(BossSpecialAttack& attack, Team hitter) {
  if (opponentTags.Accepts(hitter)) GetHit(&attack);
}

void Damagable::ColliderHit_MissingProjectile(std::string_view tag) {
  if (!ListsOpponent(tag)) return;
  // NOTE: the placeholder needs an object of its own, because a hit explodes
  // the shot it is given; it is removed again at the end of the frame.
  kv::GameObject* placeholder = world().create_object("Projectile");
  auto* projectile = placeholder->add_component<Projectile>();
  projectile->SetTag(tag);
  GetHit(projectile);
  world().destroy(placeholder);
}
