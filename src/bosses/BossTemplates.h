#pragma once

#include <string>
#include <string_view>

#include "bosses/BossContent.h"
#include "engine/world.h"

class BossManager;

// Holds the loaded boss content for as long as the world lives, so that the
// object templates built from it can be copied at any time.
struct BossLibrary : kv::Service {
  BossContent content;
  static BossLibrary* Of(kv::World& world) { return world.service<BossLibrary>(); }
};

namespace boss_templates {

// Template names: "Boss <file stem>" for the campaign and daily bosses,
// "Boss Random" for the endless boss, "SpecialAttack <kind>" and the
// projectile names of projectiles.json.
std::string NameOf(const BossDef& boss);
inline constexpr std::string_view kRandom = "Boss Random";

// Sorting layers of boss drawing, below the shots (10) and ships.
inline constexpr int kWarningLayer = 5;
inline constexpr int kBodyLayer = 6;
inline constexpr int kOverlayLayer = 7;
inline constexpr int kFlashLayer = 8;
inline constexpr int kShotLayer = 10;
inline constexpr int kExplosionLayer = 14;

}  // namespace boss_templates

// Keeps the content in the world and registers every boss, random boss,
// special-attack and boss projectile template. Returns the library.
BossLibrary& RegisterBossTemplates(kv::World& world, BossContent content);

// Fills the roster's campaign, daily and random entries from the content.
void FillRoster(BossManager& roster, const BossContent& content);
