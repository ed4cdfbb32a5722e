/*
 * Checks the boss preview from its flag text to a running fight. The first test parses flag values
 * into a kind and a number; the others hand such a choice straight to the scene builder, run the
 * world and watch the roster that the scene exposes. Malformed text is refused by the parser with
 * an empty result and a message, whereas an unknown daily id only shows up when the scene is
 * built, as an exception.
 */
#include <gtest/gtest.h>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "engine/world.h"
#include "scenes/boss_preview_scene.h"
#include "scenes/sandbox_mode.h"

namespace {

using korvane::BossPreviewChoice;
using Kind = BossPreviewChoice::Kind;

TEST(BossPreviewFlag, ValuesAndErrors) {
  struct Case {
    const char* text;
    bool ok;
    Kind kind;
    int number;
  };
  const Case cases[] = {
      {"1", true, Kind::Campaign, 1},       {"10", true, Kind::Campaign, 10},   {"daily:2", true, Kind::Daily, 2},
      {"random:100", true, Kind::Random, 100}, {"0", false, Kind::Campaign, 0}, {"11", false, Kind::Campaign, 0},
      {"random:0", false, Kind::Random, 0}, {"random:101", false, Kind::Random, 0}, {"daily:", false, Kind::Daily, 0},
      {"daily:x", false, Kind::Daily, 0},   {"boss", false, Kind::Campaign, 0},  {"3 ", false, Kind::Campaign, 0},
      {"", false, Kind::Campaign, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    auto choice = korvane::ParseBossPreviewChoice(c.text, &error);
    EXPECT_EQ(choice.has_value(), c.ok) << c.text;
    if (c.ok && choice) {
      EXPECT_EQ(choice->kind, c.kind) << c.text;
      EXPECT_EQ(choice->number, c.number) << c.text;
    } else {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the flag's name.
      EXPECT_EQ(error.rfind("--boss-preview: ", 0), 0u) << error;
    }
  }
}

TEST(BossPreviewScene, ChosenBossSpawnsFiresAndComesBack) {
  for (BossPreviewChoice choice : {BossPreviewChoice{Kind::Campaign, 6}, BossPreviewChoice{Kind::Daily, 2},
                                   BossPreviewChoice{Kind::Random, 30}}) {
    kv::World world;
    kv::World::Scope scope(world);
    korvane::BossPreviewScene scene;
    // The callback fills the outer scene by reference, so that variable is set only once the scene
    // has been loaded below.
    world.register_scene(1, [&](kv::World& w) { scene = korvane::BuildBossPreview(w, choice); });
    world.load_scene_now(1);
    // Six seconds of frames leave time for the entrance and a first shot.
    for (int i = 0; i < 60 * 6; ++i) world.step(1.0f / 60.0f);
    ASSERT_FALSE(scene.roster->currentBosses.empty());
    Boss* boss = scene.roster->currentBosses.front().get();
    EXPECT_TRUE(boss->canShoot);
    EXPECT_GT(boss->currentProjectileID, 0);
    if (choice.kind == Kind::Campaign) {
      EXPECT_EQ(scene.roster->currentBosses.size(), 2u);  // Gemini comes in pairs
    }
    if (choice.kind == Kind::Daily) {
      EXPECT_EQ(boss->id, 2);
    }
    // Killed, the boss returns after its explosion.
    const std::vector<kv::Ref<Boss>> alive = scene.roster->currentBosses;
    // Walks a copy, because each kill takes bosses out of currentBosses and would upset a loop
    // over the list itself.
    for (const auto& ref : alive) ref->PlayerDestroyedBoss();
    EXPECT_TRUE(scene.roster->currentBosses.empty());
    for (int i = 0; i < 60 * 3; ++i) world.step(1.0f / 60.0f);
    EXPECT_FALSE(scene.roster->currentBosses.empty());
  }
}

TEST(BossPreviewScene, UnknownDailyIdIsAContentError) {
  kv::World world;
  kv::World::Scope scope(world);
  EXPECT_THROW(korvane::BuildBossPreview(world, {Kind::Daily, 9}), korvane::ContentError);
}

}  // namespace
