// The shell as the game's scenes build it: the app start counted by the start
// scene, and the stored options applied at every main-scene start without the
// options panel being opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/MatchOptions.h"
#include "core/Prefs.h"
#include "economy/FewMoreTickets.h"
#include "economy/ProgressionBar.h"
#include "economy/TicketManager.h"
#include "engine/audio_service.h"
#include "engine/drawing_setup.h"
#include "engine/input.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "scenes/game_scenes.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/Stats.h"

namespace {

struct GameStart {
  kv::World world;
  kv::World::Scope scope{world};

  GameStart() { kv::install_drawing(world, KORVANE_DATA_DIR); }
  kv::Store& store() { return kv::StoreService::Of(world); }
  // The app starts: scene 0, which hands over to the main scene.
  void Start() {
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(0);
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60.0f);
  }
};

TEST(GameStart, StartSceneCountsTheAppStartAndMainSceneStoresTheDefaults) {
  GameStart game;
  game.store().set_int("Online_Warning", 1);
  game.store().set_int("previous_gametime", 25);
  game.Start();

  ASSERT_NE(Manager::Instance(), nullptr) << "the main scene is up";
  EXPECT_EQ(Prefs::GetInt("appOpens"), 1);
  EXPECT_EQ(Prefs::GetInt("startups"), 1);
  EXPECT_FALSE(Prefs::HasKey("Online_Warning"));
  EXPECT_EQ(Prefs::GetInt("menuOpens"), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("bossFight_normal_time"), -1.0f);
  // The options' own defaults, with the panel never opened.
  for (const char* key : {"Modifier_PlayerSwitch", "Modifier_BestPerformance", "Modifier_Vibrate", "isMuted"}) {
    EXPECT_TRUE(Prefs::HasKey(key)) << key;
    EXPECT_EQ(Prefs::GetInt(key), 0) << key;
  }
  EXPECT_EQ(Prefs::GetInt("Modifier_GameSpeed"), 1);
  EXPECT_NE(PerformanceManager::Instance(), nullptr);
  EXPECT_NE(Stats::Instance(), nullptr);
}

TEST(GameStart, StoredOptionsReachTheMatchAtStart) {
  GameStart game;
  game.store().set_int("Modifier_GameSpeed", 3);
  game.store().set_int("Modifier_PlayerSwitch", 1);
  game.store().set_int("Modifier_BestPerformance", 1);
  game.store().set_int("Modifier_Vibrate", 1);
  game.store().set_int("isMuted", 1);
  game.Start();

  Manager* manager = Manager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_FLOAT_EQ(manager->gameTimescale, 3.0f);
  EXPECT_TRUE(manager->playerSwitch);
  EXPECT_TRUE(manager->vibrate);
  ASSERT_NE(PerformanceManager::Instance(), nullptr);
  EXPECT_TRUE(PerformanceManager::Instance()->isBestPerformance);
  EXPECT_TRUE(MatchOptions::Of(game.world).BestPerformance());
  EXPECT_FLOAT_EQ(kv::AudioService::Of(game.world).mixer().master_volume(), 0.0f);
  EXPECT_EQ(Prefs::GetInt("appOpens"), 1);
}

TEST(GameStart, MenuShowsTheCouponProgressAndTheFewTicketsHint) {
  struct Case {
    int tickets;
    int progress;
    bool hint;
    const char* missing;
    const char* bar;
  };
  for (const Case& k : {Case{52, 12, true, "8", "12/20"}, {51, 11, false, "", "11/20"}, {59, 19, true, "1", "19/20"}}) {
    GameStart game;
    game.store().set_int("tickets", k.tickets);
    game.store().set_int("coupon_progress", k.progress);
    game.Start();
    kv::GameObject* hint = Manager::Instance()->onlyFewTickets.get();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->active_self(), k.hint) << k.tickets;
    if (k.hint) {
      EXPECT_EQ(hint->get_component<FewMoreTickets>()->ticketsText->text, k.missing) << k.tickets;
    }
    ProgressionBar* bar = TicketManager::Instance()->couponProgress.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->dividers, 19);
    EXPECT_EQ(bar->progressText->text, k.bar) << k.tickets;
  }
}

// A game over a store file, as a restart sees it.
struct GameOnFile : GameStart {
  explicit GameOnFile(const std::filesystem::path& file) {
    world.add_service(std::make_unique<kv::StoreService>(std::move(kv::Store::open(file).store)));
  }
  void Press(const char* name) {
    ASSERT_TRUE(kv::Input::ensure(world).press_button(name)) << name;
    world.step(1.0f / 60.0f);
  }
  bool Ticked(const char* button) {
    kv::GameObject* menu = nullptr;
    for (const auto& o : world.objects())
      if (o && o->name() == "Boss Fight Menu") menu = o.get();
    kv::GameObject* b = menu != nullptr ? menu->find_child(button) : nullptr;
    kv::GameObject* tick = b != nullptr ? b->find_child("Tick") : nullptr;
    return tick != nullptr && tick->active_self();
  }
};

// An empty folder for one test's store file, removed afterwards.
struct StoreDir {
  std::filesystem::path dir;
  std::filesystem::path file;
  explicit StoreDir(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
        file(dir / kv::Store::kFileName) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~StoreDir() { std::filesystem::remove_all(dir); }
};

TEST(GameStart, TheMenusChoicesSurviveTheReloadAfterAMatchAndARestart) {
  const StoreDir store("korvane-menu-choices");
  const std::filesystem::path& file = store.file;
  {
    GameOnFile game(file);
    game.Start();
    EXPECT_TRUE(game.Ticked("2 Players")) << "two players at first";
    game.Press("Last Chance");
    ASSERT_TRUE(BossFightManager::Instance()->lastChance);

    game.world.load_scene(1);  // as every end of a match does
    for (int i = 0; i < 3; ++i) game.world.step(1.0f / 60.0f);
    BossFightManager* mode = BossFightManager::Instance();
    EXPECT_FALSE(mode->isSolo);
    EXPECT_TRUE(mode->lastChance);
    EXPECT_FALSE(mode->sharedLife);
    EXPECT_TRUE(game.Ticked("Last Chance"));
    EXPECT_TRUE(game.Ticked("2 Players"));

    game.Press("1 Player");  // a solo game drops the two-player options
    EXPECT_FALSE(BossFightManager::Instance()->lastChance);
    game.store().flush();
  }
  {
    GameOnFile game(file);
    game.Start();
    BossFightManager* mode = BossFightManager::Instance();
    EXPECT_TRUE(mode->isSolo);
    EXPECT_FALSE(mode->lastChance);
    EXPECT_TRUE(game.Ticked("1 Player"));
    EXPECT_FALSE(game.Ticked("2 Players"));
    EXPECT_FALSE(game.Ticked("Last Chance"));
  }
}

// Play time counts the game seconds of matches: a reload after a match adds
// them, the menu (time scale 0) adds nothing, and a restart starts the
// count of its own run without losing the total.
TEST(GameStart, PlayTimeCountsMatchesAcrossAReloadAndARestart) {
  const StoreDir store("korvane-play-time");
  const std::filesystem::path& file = store.file;
  auto reload = [](GameOnFile& game) {
    game.world.load_scene(1);  // as every end of a match does
    for (int i = 0; i < 3; ++i) game.world.step(1.0f / 60.0f);
  };
  auto match = [](GameOnFile& game, int frames) {
    game.Press("Normal");
    game.Press("Red Ready");
    game.Press("Blue Ready");
    for (int i = 0; i < frames; ++i) game.world.step(1.0f / 60.0f);
  };
  int total = 0;
  {
    GameOnFile game(file);
    game.Start();
    EXPECT_EQ(Prefs::GetInt("gametime"), 0);
    for (int i = 0; i < 600; ++i) game.world.step(1.0f / 60.0f);  // ten seconds in the menu
    reload(game);
    EXPECT_EQ(Prefs::GetInt("gametime"), 0) << "the menu adds nothing";

    match(game, 900);
    const int played = static_cast<int>(game.world.time().time);
    ASSERT_GT(played, 5) << "the match ran on game time";
    reload(game);
    total = Prefs::GetInt("gametime");
    EXPECT_EQ(total, played);
    reload(game);
    EXPECT_EQ(Prefs::GetInt("gametime"), total) << "a second visit without play adds 0";
    game.store().flush();
  }
  {
    GameOnFile game(file);
    game.Start();
    EXPECT_EQ(Prefs::GetInt("gametime"), total) << "a restart keeps the total";
    EXPECT_EQ(Prefs::GetInt("previous_gametime"), 0) << "and counts its own run from 0";
    match(game, 600);
    const int played = static_cast<int>(game.world.time().time);
    reload(game);
    EXPECT_EQ(Prefs::GetInt("gametime"), total + played);
  }
}

}  // namespace
