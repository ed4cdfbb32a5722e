// Whole campaigns through the real flow: the bot presses the menu's
// buttons, flies the ships by their movement buttons, picks upgrades and
// watches the revive advert; the store holds what the run earned.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "campaign_fixture.h"
#include "modes/BossFightManager.h"
#include "players/Player.h"
#include "shell/MenuManager.h"

namespace {

using campaign_test::CampaignWorld;

constexpr long kBudget = 60L * 60L * 25L;  // 25 minutes of game at 60 frames a second

nlohmann::json Summary(CampaignWorld& c) {
  nlohmann::json j = nlohmann::json::parse(c.world.service<Autoplay>()->Summary(c.world));
  j.erase("wall_seconds");
  return j;
}

// The whole campaign is winnable, and two players are not harder than one:
// the bot beats all ten levels alone and with both ships on this seed.
TEST(Campaign, NormalWinsTheCampaignThroughTheRealFlow) {
  for (int players : {1, 2}) {
    SCOPED_TRACE(players);
    AutoplayConfig bot;
    bot.players = players;
    CampaignWorld c(11, &bot);
    c.RunBot(kBudget);
    const nlohmann::json s = Summary(c);
    ASSERT_EQ(s["result"], "victory") << s.dump();
    const int won = s["levels_won"];
    kv::Store& store = c.store();
    EXPECT_EQ(won, 10) << s.dump();
    for (int level = 1; level <= 10; ++level)
      EXPECT_EQ(store.get_int("boss" + std::to_string(level) + "_record"), level <= won ? 1 : 0) << level;
    EXPECT_EQ(store.get_int("used_ship1"), players) << "Red's, and Blue's with two players";
    EXPECT_EQ(store.get_int("used_weapon1"), players);
    EXPECT_EQ(store.get_int(players == 1 ? "bossFight_1p" : "bossFight_2p"), 1);
    EXPECT_EQ(store.get_int("option_normal"), 1);
    // The campaign's normal rewards: 1, 1, 2, 2, 2, 3, 3, 3, 4, 5.
    static const int kRewards[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 5};
    int tickets = 0;
    for (int level = 0; level < won; ++level) tickets += kRewards[level];
    EXPECT_EQ(store.get_int("tickets"), tickets);
    EXPECT_EQ(s["tickets_gained"], tickets);
    EXPECT_EQ(store.get_int("coupons"), tickets / 20);
    EXPECT_EQ(store.get_int("coupon_progress"), tickets % 20);
    // A run may have been lost once and revived by the advert before it won:
    // the revive counts as a second play.
    const int revives = store.get_int("bossFight_revives");
    EXPECT_LE(revives, 1);
    EXPECT_EQ(store.get_int("bossFight_Plays"), 1 + revives);
    EXPECT_GT(store.get_float("bossFight_normal_time"), 0.0f);
  }
}

// The disc launcher hurts only through the discs a ship flies over; the bot
// fetches them, those beyond its usual lane too, so they never pile up and
// stall the launcher.
TEST(Campaign, TheDiscLauncherWinsTheCampaignOnTheDiscsTheBotFetches) {
  AutoplayConfig bot;
  bot.weapon = 8;
  CampaignWorld c(11, &bot);
  c.RunBot(kBudget);
  const nlohmann::json s = Summary(c);
  EXPECT_EQ(s["result"], "victory") << s.dump();
  EXPECT_EQ(c.store().get_int("used_weapon8"), 1);
}

// The bot goes as a player does: it reads the update notice and takes the
// bottom bar to its mode's screen, wherever the carousel was left.
TEST(Campaign, TheBotTakesTheBarToItsScreenBeforeTheMatch) {
  AutoplayConfig bot;
  CampaignWorld c(11, &bot);
  c.Step(1);
  ASSERT_NE(MenuManager::Instance(), nullptr);
  MenuManager::Instance()->OpenShop();
  long frames = 0;
  while (frames < 60L * 20L && !BossFightManager::Instance()->matchStarted) {
    c.Step(1);
    ++frames;
  }
  ASSERT_TRUE(BossFightManager::Instance()->matchStarted) << "no match after 20 s";
  EXPECT_GT(frames, 30) << "the bot waits half a second first";
  EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::BossFightState);
  EXPECT_EQ(c.store().get_int("Update_1.0"), 1) << "the notice was read and closed";
}

TEST(Campaign, TwoPlayerHardRunsToDefeatAndRevive) {
  AutoplayConfig bot;
  bot.players = 2;
  bot.hard = true;
  CampaignWorld c(1, &bot);
  c.RunBot(kBudget);
  const nlohmann::json s = Summary(c);
  ASSERT_EQ(s["result"], "defeat") << s.dump();
  kv::Store& store = c.store();
  EXPECT_EQ(store.get_int("bossFight_revives"), 1);
  EXPECT_EQ(store.get_int("bossFight_Plays"), 2);
  EXPECT_EQ(store.get_int("bossFight_2p"), 1);
  EXPECT_EQ(store.get_int("option_hard"), 1);
  EXPECT_EQ(store.get_int("used_ship1"), 2) << "Red's and Blue's";
  EXPECT_EQ(store.get_int("used_weapon1"), 2);
  const int won = s["levels_won"];
  for (int level = 1; level <= won; ++level) {
    EXPECT_EQ(store.get_int("boss" + std::to_string(level) + "_record"), 1);
    EXPECT_EQ(store.get_int("boss" + std::to_string(level) + "_record_hard"), 1);
  }
  static const int kRewardsHard[] = {2, 2, 4, 4, 4, 6, 6, 6, 8, 10};
  int tickets = 0;
  for (int level = 0; level < won; ++level) tickets += kRewardsHard[level];
  EXPECT_EQ(store.get_int("tickets"), tickets);
  EXPECT_EQ(store.get_int("coupons"), tickets / 20);
  EXPECT_EQ(store.get_int("coupon_progress"), tickets % 20);
  EXPECT_LT(store.get_float("bossFight_hard_time", -1.0f), 0.0f);
}

TEST(Campaign, TheSameSeedGivesTheSameSummary) {
  AutoplayConfig bot;
  bot.players = 2;
  CampaignWorld a(3, &bot);
  a.RunBot(kBudget);
  CampaignWorld b(3, &bot);
  b.RunBot(kBudget);
  EXPECT_EQ(Summary(a), Summary(b));
}

// A novice flies both ships through the real flow: Blue slides along its
// edge too, the run ends on an end screen, and its seed repeats it.
TEST(Campaign, ANoviceFliesBothShipsAndItsSeedRepeatsTheRun) {
  AutoplayConfig bot;
  bot.players = 2;
  bot.novice = true;
  struct Run {
    nlohmann::json summary;
    std::vector<float> blue;  // Blue's x every second
  };
  auto play = [&bot] {
    CampaignWorld c(3, &bot);
    Run run;
    for (long frame = 0; frame < kBudget && !c.world.quit_requested(); ++frame) {
      c.Step();
      BossFightManager* mode = BossFightManager::Instance();
      if (frame % 60 == 0 && mode != nullptr && mode->matchStarted && mode->playerBlue)
        run.blue.push_back(mode->playerBlue->transform().local_position().x);
    }
    run.summary = Summary(c);
    return run;
  };
  const Run a = play();
  EXPECT_EQ(a.summary["skill"], "novice");
  EXPECT_NE(a.summary["result"], "timeout") << a.summary.dump();
  ASSERT_FALSE(a.blue.empty());
  const auto [low, high] = std::minmax_element(a.blue.begin(), a.blue.end());
  EXPECT_GT(*high - *low, 100.0f) << "Blue stood still";
  const Run b = play();
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.blue, b.blue);
}

}  // namespace
