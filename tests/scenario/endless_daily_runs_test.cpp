// Endless and daily runs through the real flow: the bot starts them with the
// menu's buttons and plays them to their end; the store holds what they
// earned.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "campaign_fixture.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "modes/RecordLines.h"

namespace {

using campaign_test::CampaignWorld;

constexpr long kBudget = 60L * 60L * 40L;  // 40 minutes of game at 60 frames a second

TEST(EndlessRun, TheBotPassesLevel17AndTheRecordIsTheLevelsWon) {
  AutoplayConfig bot;
  bot.mode = "endless";
  bot.players = 1;
  CampaignWorld c(1, &bot);
  c.RunBot(kBudget);
  const nlohmann::json s = nlohmann::json::parse(c.world.service<Autoplay>()->Summary(c.world));
  ASSERT_TRUE(s["result"] == "defeat" || s["result"] == "victory") << s.dump();
  const int won = s["levels_won"];
  EXPECT_GE(won, 17) << s.dump();
  kv::Store& store = c.store();
  EXPECT_EQ(store.get_int("endless_record"), won);
  EXPECT_EQ(store.get_int("endless_defeated"), won);
  EXPECT_EQ(store.get_int("endless_1p"), 1);
  EXPECT_EQ(store.get_int("bossFight_1p") + store.get_int("bossFight_Plays"), 0);
  // Upgrades were chosen after levels 1 to 16 only.
  int upgrades = 0;
  for (const char* k : {"used_upgrade_size", "used_upgrade_speed", "used_upgrade_life", "used_upgrade_weapon",
                        "used_upgrade_inactiveshots"})
    upgrades += store.get_int(k);
  EXPECT_EQ(upgrades, 16);
  // Normal difficulty: 1 ticket for levels 1 to 5, 2 from level 6 on.
  EXPECT_EQ(s["tickets_gained"], won <= 5 ? won : 5 + 2 * (won - 5));

  // Back in the menu, the record line shows it.
  c.world.load_scene(1);
  c.Step(2);
  kv::GameObject* line = c.world.find("Endless Record");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->get_component<Stats_BF_Endless>()->recordText->text, std::to_string(won));
}

// A lost free attempt left the advert's: the bot watches the rewarded advert
// from the daily button, and the window it reopens starts the fight.
TEST(DailyRun, TheBotTakesTheAdvertAttemptAfterALostFreeOne) {
  AutoplayConfig bot;
  bot.mode = "daily";
  bot.players = 1;
  CampaignWorld c(4, &bot);
  c.store().set_int("DailyBoss", 0);
  c.store().set_int("DailyBoss_AD", 1);
  c.RunBot(kBudget);
  const nlohmann::json s = nlohmann::json::parse(c.world.service<Autoplay>()->Summary(c.world));
  ASSERT_TRUE(s["result"] == "defeat" || s["result"] == "victory") << s.dump();
  kv::Store& store = c.store();
  EXPECT_EQ(store.get_int("watched_dailyboss"), 1);
  EXPECT_EQ(store.get_int("DailyBoss_AD"), 0);
  EXPECT_EQ(store.get_int("DailyBoss"), 0);
  EXPECT_EQ(store.get_int("dailyBoss_Tries"), 1);
  EXPECT_EQ(store.get_int("dailyBoss_1p"), 1);
  const bool won = s["result"] == "victory";
  EXPECT_EQ(store.get_int("dailyBoss_Wins"), won ? 1 : 0);
  EXPECT_EQ(s["tickets_gained"], won ? 15 : 0);
}

}  // namespace
