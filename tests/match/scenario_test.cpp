/*
 * Runs the whole sandbox scene step by step and checks what comes of it, then checks how the
 * content loaders report bad data. The play tests build the scene in a fresh world, steer ships or
 * order shots, advance a fixed number of frames and read the state left on the match, the target
 * and the mode. Results depend on that order: flags are set before the steps that act on them, and
 * counts are taken before the event they are compared with. The content tests need no scene and
 * look at the text of the error thrown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Explosion.h"
#include "core/SlowMotion.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "match_fixture.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerEffects.h"
#include "scenes/match_content.h"
#include "scenes/sandbox_mode.h"
#include "scenes/sandbox_scene.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace {

// One step is a sixtieth of a second, so Step(90) stands for 1.5 s while the time scale is 1.
constexpr float kDt = 1.0f / 60.0f;

// The scope refers to the world, so the world is declared first and destroyed last. The scene
// callback captures this, so a Sandbox has to stay at the address where it was built.
struct Sandbox {
  kv::World world;
  kv::World::Scope scope{world};
  korvane::SandboxScene scene;
  explicit Sandbox(bool autoFire) {
    world.register_scene(1, [this, autoFire](kv::World& w) {
      scene = korvane::BuildSandbox(w, KORVANE_DATA_DIR);
      scene.target->autoFire = autoFire;
    });
    // The scene pointers are filled by the callback registered above, so the scene must be
    // registered before it is loaded, and no test may read scene earlier.
    world.load_scene_now(1);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world.step(kDt);
  }
  std::size_t Shots() const { return scene.match.projectiles->child_count(); }
};

TEST(Sandbox, ShipsSlideInAndFireAndEveryShotLeavesOrHits) {
  Sandbox s(true);
  s.scene.mode->reviveFallen = true;
  s.Step(2);
  // Taken before the first shot exists, so the count at the end of the test can be compared
  // exactly.
  const std::size_t baseline = s.world.object_count();
  ASSERT_EQ(s.Shots(), 0u);

  // Red steers right and Blue left (its right), as players would.
  s.Step(90);
  ASSERT_TRUE(s.scene.match.red->canMove);
  ASSERT_TRUE(s.scene.mode->levelStarted);
  std::size_t most = 0;
  Player& red = *s.scene.match.red;
  Player& blue = *s.scene.match.blue;
  for (int frame = 0; frame < 600; ++frame) {
    // Short sweeps either way, as players chase a target.
    const bool right = (frame / 40) % 2 == 0;
    // right flips every 40 frames: true for frames 0 to 39, false for 40 to 79. Both flags of a
    // ship are written each time, so the direction of the last sweep never stays on beside the new
    // one.
    red.MoveRight(right);
    red.MoveLeft(!right);
    blue.MoveRight(!right);
    blue.MoveLeft(right);
    s.Step(1);
    // Sampled after every step, because shots come and go and the final count would not show the
    // peak.
    most = std::max(most, s.Shots());
  }
  EXPECT_GT(s.scene.match.redGun->currentID, 20) << "Red fired";
  EXPECT_GT(s.scene.match.blueGun->currentID, 20) << "Blue fired";
  EXPECT_GT(s.scene.target->hitsTaken, 10) << "player shots reach the target";
  EXPECT_GT(most, 3u);

  red.MoveRight(false);
  red.MoveLeft(false);
  blue.MoveRight(false);
  blue.MoveLeft(false);
  // Stop every shooter; whatever flies must leave the arena or hit.
  // (The level ends too, or a ship that comes out of its invincibility
  // would take up firing again.)
  s.scene.target->autoFire = false;
  s.scene.mode->levelStarted = false;
  s.scene.match.redWeapons->StopShoot();
  s.scene.match.blueWeapons->StopShoot();
  // Three seconds at normal speed, the time allowed for the last shots to cross the arena.
  s.Step(180);
  EXPECT_EQ(s.Shots(), 0u);
  EXPECT_EQ(s.world.object_count(), baseline) << "nothing leaks";
}

TEST(Sandbox, AHitBlinksTheShipTakesAnIconAndTheLastLifeExplodesInSlowMotion) {
  Sandbox s(false);
  s.scene.target->sway = 0.0f;  // straight above Red
  s.Step(100);
  Player& red = *s.scene.match.red;
  LifeManager& lives = *s.scene.match.lives;
  ASSERT_EQ(lives.GetLives(true), 3);
  // Added after the slide-in, so the count further down covers only what is played from here on.
  auto* sounds = s.world.create_object("Sounds")->add_component<match_test::RecordingSound>();

  for (int life = 3; life >= 1; --life) {
    Projectile* shot = s.scene.target->FireAt(true);
    ASSERT_NE(shot, nullptr);
    int frames = 0;
    // Waits for the hit itself, not a fixed time. The limit of 240 steps makes a shot that misses
    // fail the next check instead of hanging the test.
    while (!red.invincible && frames < 240) {
      s.Step(1);
      ++frames;
    }
    ASSERT_TRUE(red.invincible || !red.game_object().active_self()) << "life " << life;
    EXPECT_EQ(lives.GetLives(true), life - 1);
    // Only lives 3 and 2 leave a ship that blinks. Waiting out the invincibility here is also what
    // lets the next shot hit.
    if (life > 1) {
      EXPECT_EQ(red.playerEffects->currentEffect, PlayerEffect::TransparentPulse) << "blinks";
      EXPECT_FALSE(red.weaponManager->canShoot) << "stops firing while invincible";
      while (red.invincible) s.Step(1);
      EXPECT_TRUE(red.weaponManager->canShoot) << "fires again inside the running level";
    }
  }
  EXPECT_EQ(sounds->Count("sfx_player_hit"), 3);
  EXPECT_FALSE(red.game_object().active_self()) << "exploded";
  EXPECT_EQ(s.scene.mode->explosions, 1);
  EXPECT_TRUE(s.scene.match.slowMotion->isActive);
  s.Step(10);
  EXPECT_LT(s.world.time().time_scale, 0.9f) << "slow motion";
  EXPECT_TRUE(s.scene.match.explosion->spriteRenderer->enabled());
  EXPECT_EQ(lives.GetLives(false), 3) << "Blue is untouched";

  // The sandbox brings the fallen ship back, invincible, with one life.
  s.Step(400);
  EXPECT_TRUE(red.game_object().active_self());
  EXPECT_EQ(s.scene.mode->redLives, 1);
  EXPECT_EQ(lives.GetLives(true), 1);
  EXPECT_FLOAT_EQ(s.world.time().time_scale, 1.0f);
}

// Gives each test a directory of its own under the system's temporary one. The process id in the
// name keeps two runs at the same time apart, and TearDown removes whatever Write put there.
class ContentFiles : public testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korvane_match_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

TEST_F(ContentFiles, TheShippedFilesLoad) {
  const korvane::MatchContent c = korvane::MatchContent::Load(std::filesystem::path(KORVANE_DATA_DIR) / "match.json");
  EXPECT_GT(c.wallX, 300.0f);
  kv::World world;
  const auto shots = korvane::LoadProjectileTemplates(world, std::filesystem::path(KORVANE_DATA_DIR) / "projectiles");
  EXPECT_GE(shots.size(), 3u);
  // Ties two data files together: the projectile named by the default weapon must be among the
  // templates just loaded.
  EXPECT_TRUE(world.has_template(c.defaultWeapon.projectile));
}

TEST_F(ContentFiles, ErrorsNameTheFileAndTheJsonPath) {
  struct Case {
    std::string text;
    std::string path;
  };
  // Each path is a fragment of the expected message. For an error at the root it starts with a
  // colon, so that the bare slash cannot match inside a longer path such as /hit/sprite.
  const std::vector<Case> cases = {
      {R"({"name": "X", "sprite": "s"})", "/speed: expected a number"},
      {R"({"name": "X", "sprite": "s", "speed": -4})", "/speed: expected a number above 0"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "box": [1]})", "/box: expected two numbers above 0"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "hit": {"length": 1}})", "/hit/sprite: expected a text"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "delete_on_hit": false})", "/hit: expected a hit animation"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "sped": 4})", "/sped: unknown key"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "effect": "Fire"})", "/effect: expected \"Normal\" or \"Freeze\""},
      {R"([1, 2])", ": /: expected an object"},
      {R"({"name": )", ": /: expected JSON"},
      {R"({"name": "X", "sprite": "s", "speed": 1e999})", ": /: expected JSON"},  // too large to hold
      {R"({"name": "X", "sprite": "s", "speed": 1e308})", "/speed: expected a number above 0 and at most 100000"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "damage": -1})", "/damage: expected a number from 0 to"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "box": [1, 1e30]})", "/box: expected two numbers above 0 and at most"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "hit": {"sprite": "h", "frames": 4000000000}})",
       "/hit/frames: expected an integer from 1 to 64"},
      {R"({"name": "X", "sprite": "s", "speed": 4, "hit": {"sprite": "h", "frames": 0}})",
       "/hit/frames: expected an integer from 1 to 64"},
  };
  for (const Case& c : cases) {
    try {
      korvane::ProjectileContent::Parse(c.text, "data/projectiles/x.json");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const korvane::ContentError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so this means that the message begins
      // with the file name.
      EXPECT_EQ(message.rfind("data/projectiles/x.json", 0), 0u) << message;
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
    }
  }
  // The arena part is given and the red ship is empty, so the first thing reported is the ship's
  // missing sprite. The check wants the full path of the file directly before the JSON path.
  const std::string file = Write("match.json", R"({"arena": {"wall_x": 500}, "ships": {"red": {}}})");
  try {
    korvane::MatchContent::Load(file);
    ADD_FAILURE() << "accepted";
  } catch (const korvane::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(file + ": /ships/red/sprite: expected a text"), std::string::npos)
        << e.what();
  }
}

}  // namespace
