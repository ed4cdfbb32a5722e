#include "weapons/ProjectileManager.h"

#include <algorithm>

#include "weapons/Projectile.h"

void ProjectileManager::AddProjectile(Projectile* proj) {
  if (proj == nullptr) return;
  for (const auto& entry : projectiles)
    if (entry.get() == proj) return;
  // NOTE: online play skips destroyed entries anyway; dropping them now and
  // then keeps a long match from growing this list without bound.
  if (projectiles.size() >= 1024 && projectiles.size() == projectiles.capacity())
    std::erase_if(projectiles, [](const kv::Ref<Projectile>& entry) { return !entry; });
  projectiles.emplace_back(proj);
}
