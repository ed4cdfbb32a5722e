#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

class Projectile;
class BossSpecialAttack;
namespace kv {
class BoxCollider;
}

// The receiving end of a hit. Its tag list is the game's only friend-or-foe
// rule: a hitter whose object tag is not listed passes through harmlessly.
class Damagable : public kv::Component {
 public:
  std::vector<std::string> opponentTags;

  virtual void GetHit(Projectile* projectile);
  virtual void GetHit(BossSpecialAttack* bossSpecialAttack);

  void ColliderHit(kv::BoxCollider* other);
  // Applies a hit the other device reported when this device holds no
  // matching shot: a placeholder shot with default values stands in.
  void ColliderHit_MissingProjectile(std::string_view tag);

  bool ListsOpponent(std::string_view tag) const;
};
