#include "shell/PerformanceManager.h"

#include "bosses/BossHooks.h"
#include "weapons/Weapon.h"

void PerformanceManager::SetPerformance(bool value) {
  isBestPerformance = value;
  BossHooks::Of(world()).bestPerformance = value;

  // Weapons carry their shot template by name: the regular template is the
  // one of projectile id 1, the light one that of id 2.
  for (const auto& object : world().objects()) {
    for (const auto& component : object->components()) {
      auto* weapon = dynamic_cast<Weapon*>(component.get());
      if (weapon == nullptr || component->is_destroying()) continue;
      if (value && !lowPerformanceProjectile.empty() && weapon->projectileTemplate == lowPerformanceProjectile) {
        weapon->projectileTemplate = bestPerformanceProjectile;
      } else if (!value && !bestPerformanceProjectile.empty() &&
                 weapon->projectileTemplate == bestPerformanceProjectile) {
        weapon->projectileTemplate = lowPerformanceProjectile;
      }
    }
  }
  for (const auto& ref : animators) {
    kv::Animator* animator = ref.get();
    if (animator == nullptr) continue;
    animator->set_enabled(!value);
    if (animator->game_object().child_count() > 0) animator->game_object().child(0)->set_active(!value);
  }
  for (const auto& ref : autoRotaters)
    if (kv::GameObject* object = ref.get()) object->set_active(!value);
}
