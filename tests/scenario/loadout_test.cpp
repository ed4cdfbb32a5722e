// The bot's loadout: with a seed it flies a random unlocked ship and weapon,
// the same for the same seed; a forced id is flown locked or not.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "campaign_fixture.h"
#include "economy/SpaceshipManager.h"
#include "modes/BossFightManager.h"
#include "players/Player.h"
#include "weapons/WeaponManager.h"

namespace {

using campaign_test::CampaignWorld;

// The ids Red and Blue fly once the fight has begun.
std::pair<int, int> Loadout(std::uint64_t seed, AutoplayConfig bot, bool owned) {
  CampaignWorld c(seed, &bot);
  if (owned) {
    // A store that owns ships 2..4 (tickets) and weapons 2..6 and 8.
    c.store().set_int("tickets", 120);
    c.store().set_int("VIP", 5);
    for (const char* key : {"Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8"}) c.store().set_int(key, 1);
    c.world.load_scene_now(1);
  }
  for (int frame = 0; frame < 60 * 20; ++frame) {
    c.Step();
    const BossFightManager* mode = BossFightManager::Instance();
    if (mode != nullptr && mode->matchStarted) break;
  }
  const BossFightManager* mode = BossFightManager::Instance();
  EXPECT_TRUE(mode != nullptr && mode->matchStarted);
  Player* red = mode->playerRed.get();
  const int ship = red->get_component<SpaceshipManager>()->selectedSpaceship.id;
  const int weapon = red->weaponManager->selectedWeapon->id;
  return {ship, weapon};
}

TEST(BotLoadout, ASeedDrawsAnUnlockedShipAndWeaponReproducibly) {
  AutoplayConfig bot{"bossfight", 1, false};
  bot.pickLoadout = true;
  EXPECT_EQ(Loadout(3, bot, false), (std::pair<int, int>{1, 1})) << "a fresh store owns only ship 1 and the gun";
  std::set<int> ships, weapons;
  for (std::uint64_t seed : {1, 2, 3, 4, 5, 6}) {
    const auto [ship, weapon] = Loadout(seed, bot, true);
    EXPECT_TRUE(ship >= 1 && ship <= 4) << "an owned ship, got " << ship;
    EXPECT_TRUE(weapon != 7 && weapon != 9 && weapon >= 1 && weapon <= 8) << "an owned weapon, got " << weapon;
    ships.insert(ship);
    weapons.insert(weapon);
    EXPECT_EQ(Loadout(seed, bot, true), (std::pair<int, int>{ship, weapon})) << "the same for the same seed";
  }
  EXPECT_GE(ships.size(), 2u);
  EXPECT_GE(weapons.size(), 3u);
}

TEST(BotLoadout, AForcedShipAndWeaponFlyLockedOrNot) {
  AutoplayConfig bot{"bossfight", 1, false};
  bot.ship = 18;
  bot.weapon = 5;
  EXPECT_EQ(Loadout(7, bot, false), (std::pair<int, int>{18, 5}));
}

}  // namespace
