// The brick-breaker bot through the real flow, headless: locked until five
// boss fights were played; then it opens the arena, starts the brick breaker
// and its balls clear map 1.
#include <gtest/gtest.h>

#include <string>

#include "../scenes/bot_run.h"

namespace {

TEST(BrickBreakerRun, TheBotClearsMap1OrReportsTheLock) {
  for (const bool open : {false, true}) {
    BotRun run("brickbreaker", [open](kv::Store& store) {
      if (open) store.set_int("bossFight_Plays", 5);
    });
    ASSERT_TRUE(run.Play(300)) << "open " << open;
    kv::Store& store = run.store();
    const Autoplay& bot = *run.bot;
    if (!open) {
      EXPECT_EQ(bot.result, "locked");
      EXPECT_EQ(store.get_int("brickbreaker_Tries"), 0);
      continue;
    }
    EXPECT_EQ(store.get_int("brickbreaker_Tries"), 1);
    EXPECT_GE(bot.levelsWon, 1) << bot.Summary(run.world);
    EXPECT_TRUE(bot.result == "victory" || bot.result == "defeat") << bot.result;
    EXPECT_EQ(store.get_int("brickbreaker_Wins"), bot.result == "victory" ? 1 : 0);
    const std::string summary = bot.Summary(run.world);
    EXPECT_NE(summary.find("\"result\":\"" + bot.result + "\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"levels_won\":" + std::to_string(bot.levelsWon)), std::string::npos) << summary;
  }
}

}  // namespace
