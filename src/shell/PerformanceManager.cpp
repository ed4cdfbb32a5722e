#include "shell/PerformanceManager.h"

#include "bosses/BossWeapon.h"
#include "weapons/Weapon.h"

void PerformanceManager::SetPerformance(bool value) {
  isBestPerformance = value;

  // Weapons carry their shot template by name: the regular template is the
  // one of projectile id 1, the light one that of id 2.
  auto swap = [this, value](std::string& projectileTemplate) {
    if (value && !lowPerformanceProjectile.empty() && projectileTemplate == lowPerformanceProjectile) {
      projectileTemplate = bestPerformanceProjectile;
    } else if (!value && !bestPerformanceProjectile.empty() && projectileTemplate == bestPerformanceProjectile) {
      projectileTemplate = lowPerformanceProjectile;
    }
  };
  for (const auto& object : world().objects()) {
    for (const auto& component : object->components()) {
      if (component->is_destroying()) continue;
      if (auto* weapon = dynamic_cast<Weapon*>(component.get())) swap(weapon->projectileTemplate);
      // The bosses' guns are weapons too; they hold the shots the option is for.
      else if (auto* gun = dynamic_cast<BossWeapon*>(component.get())) swap(gun->projectileTemplate);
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
