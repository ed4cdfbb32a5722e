#pragma once

#include <vector>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

class Projectile;

// Remembers player shots so that online play can name one by owner and id
// when the other device reports a hit.
class ProjectileManager : public kv::SceneSingleton<ProjectileManager> {
 public:
  std::vector<kv::Ref<Projectile>> projectiles;

  void AddProjectile(Projectile* proj);
};
