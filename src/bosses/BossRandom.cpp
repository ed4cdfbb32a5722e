/*
 * Assembles the random boss from the parts and weapons already present under its parent objects.
 * RandomizeBody switches on one arm, shoulder and body part, tints them for the level and hands
 * their sprites to the reveal and the hit flash; RandomizeWeapon refills the boss's weapon list.
 * Higher levels shift the colour and shorten the preparation times.
 */
#include "bosses/BossRandom.h"

#include <algorithm>

#include "bosses/Boss.h"
#include "bosses/BossReveal.h"
#include "bosses/BossWeapon.h"
#include "core/FlashEffect.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

// Level 10 gives 0.23 seconds, and from level 19 on it is zero. The maximum below never drops
// under 0.1, so the range stays valid.
float BossRandom::MinPreparationTime(int level) { return std::max(0.0f, 0.5f - 0.027f * static_cast<float>(level)); }

float BossRandom::MaxPreparationTime(int level) { return std::max(0.1f, 1.1f - 0.031f * static_cast<float>(level)); }

kv::Color BossRandom::LevelColor(int level, float alpha) const {
  // Only green changes, by 5/255 per level; level 10 takes away about 0.2.
  return {defaultColor.r, defaultColor.g - static_cast<float>(level) * 5.0f / 255.0f, defaultColor.b, alpha};
}

void BossRandom::RandomizeBody(int level) {
  kv::GameObject* parents[] = {armsParent.get(), shouldersParent.get(), bodiesParent.get()};
  // Switches every part off first, so that a part from an earlier draw does not stay visible
  // beside the new one.
  for (kv::GameObject* parent : parents)
    if (parent != nullptr)
      for (kv::GameObject* child : parent->children()) child->set_active(false);

  BossReveal* reveal = bossReveal.get();
  FlashEffect* flash = bossFlashEffect.get();
  if (reveal != nullptr) {
    // Drops entries from the end, where the loop below appends its own, until the first four are
    // left; one call removes at most 50.
    for (int i = 0; i < 50 && reveal->sprites.size() >= 5; ++i) {
      if (flash != nullptr) flash->flashSprites.clear();
      reveal->sprites.pop_back();
    }
  }

  kv::Ref<Boss_Bodypart>* selections[] = {&selectedArm, &selectedShoulder, &selectedBody};
  for (int k = 0; k < 3; ++k) {
    kv::GameObject* parent = parents[k];
    if (parent == nullptr || parent->child_count() == 0) continue;
    const int pick = world().random().range(0, static_cast<int>(parent->child_count()));
    kv::GameObject* part = parent->child(static_cast<std::size_t>(pick));
    part->set_active(true);
    *selections[k] = part->get_component<Boss_Bodypart>();
    for (kv::GameObject* child : part->children()) {
      auto* sprite = child->get_component<kv::SpriteRenderer>();
      if (sprite == nullptr) continue;
      // Overlays are recognised by their object name and go to the flash effect untinted, without
      // joining the reveal.
      if (child->name().find("Flash") != std::string::npos) {
        if (flash != nullptr) flash->flashSprites.emplace_back(sprite);
        continue;
      }
      const float alpha = sprite->color.a;
      sprite->color = LevelColor(level, alpha);
      // The reveal gets the original alpha on a 0 to 255 scale (0.5 becomes 127.5) before the
      // sprite is made invisible.
      if (reveal != nullptr) reveal->sprites.push_back({sprite, alpha * 255.0f});
      sprite->color.a = 0.0f;
    }
  }
  if (Boss* boss = myBoss.get()) boss->projectileColor = LevelColor(level, boss->projectileColor.a);
}

void BossRandom::RandomizeWeapon(int level) {
  Boss* boss = myBoss.get();
  kv::GameObject* parent = weaponsParent.get();
  if (boss == nullptr) return;
  boss->weapons.clear();
  // -1 marks the empty list and stays if there are no weapons to draw from.
  boss->selectedWeapon = -1;
  if (parent == nullptr || parent->child_count() == 0) return;
  // The upper bound is exclusive, so the boss gets three to five variants. Each is drawn
  // independently and the same weapon can appear more than once.
  const int count = world().random().range(3, 6);
  for (int i = 0; i < count; ++i) {
    const int pick = world().random().range(0, static_cast<int>(parent->child_count()));
    Boss::BossWeaponVariant variant;
    variant.bossWeapon = parent->child(static_cast<std::size_t>(pick))->get_component<BossWeapon>();
    variant.isRandom = true;
    variant.minPreparationTime = MinPreparationTime(level);
    variant.maxPreparationTime = MaxPreparationTime(level);
    boss->weapons.push_back(variant);
  }
  boss->selectedWeapon = 0;
}
