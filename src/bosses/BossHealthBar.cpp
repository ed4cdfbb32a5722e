#include "bosses/BossHealthBar.h"

#include <algorithm>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "core/GameModeManager.h"

void BossHealthBar::update() {
  float health = 0.0f, full = 0.0f;
  kv::Color colour = kv::Color::white();
  bool standing = false;
  if (const BossManager* roster = BossManager::Instance())
    for (const kv::Ref<Boss>& ref : roster->currentBosses) {
      const Boss* boss = ref.get();
      if (boss == nullptr || boss->maxHealth <= 0.0f) continue;
      if (!standing) colour = boss->projectileColor;
      standing = standing || (!boss->IsDestroyed() && boss->health > 0.0f);
      health += std::max(boss->health, 0.0f);
      full += boss->maxHealth;
    }
  // Only while the fight is on: not over the defeat or victory screens,
  // nor under the daily boss's window, where the boss stands as a preview
  // before any mode runs.
  GameMode* mode = GameModeManager::Current();
  standing = standing && mode != nullptr && mode->GetMatchInProgress();
  fraction_ = standing && full > 0.0f ? std::clamp(health / full, 0.0f, 1.0f) : 0.0f;
  for (const Side& side : sides) {
    if (kv::GameObject* root = side.root.get(); root != nullptr && root->active_self() != standing)
      root->set_active(standing);
    if (kv::Image* fill = side.fill.get()) {
      fill->fill_amount = fraction_;
      fill->color = colour.with_alpha(fillAlpha);
    }
  }
}
