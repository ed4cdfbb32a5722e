// The brick-breaker bot through the real flow, headless: locked until five
// boss fights were played; then it opens the arena, starts the brick breaker
// and its balls clear map 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/BackendTransport.h"
#include "bot/Autoplay.h"
#include "brickbreaker/BrickBreakerManager.h"
#include "engine/drawing_setup.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/game_scenes.h"

namespace {

TEST(BrickBreakerRun, TheBotClearsMap1OrReportsTheLock) {
  for (const bool open : {false, true}) {
    kv::World world;
    kv::World::Scope scope(world);
    ASSERT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    kv::Store& store = kv::StoreService::Of(world);
    if (open) store.set_int("bossFight_Plays", 5);
    world.random().set_seed(7);
    AutoplayConfig config;
    config.mode = "brickbreaker";
    Autoplay& bot = InstallAutoplay(world, config);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
    for (int frame = 0; frame < 60 * 300 && !world.quit_requested(); ++frame) world.step(1.0f / 60.0f);
    ASSERT_TRUE(world.quit_requested()) << "open " << open;
    if (!open) {
      EXPECT_EQ(bot.result, "locked");
      EXPECT_EQ(store.get_int("brickbreaker_Tries"), 0);
      continue;
    }
    EXPECT_EQ(store.get_int("brickbreaker_Tries"), 1);
    EXPECT_GE(bot.levelsWon, 1) << bot.Summary(world);
    EXPECT_TRUE(bot.result == "victory" || bot.result == "defeat") << bot.result;
    EXPECT_EQ(store.get_int("brickbreaker_Wins"), bot.result == "victory" ? 1 : 0);
    const std::string summary = bot.Summary(world);
    EXPECT_NE(summary.find("\"result\":\"" + bot.result + "\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"levels_won\":" + std::to_string(bot.levelsWon)), std::string::npos) << summary;
  }
}

}  // namespace
