// The shell as the game's scenes build it: the app start counted by the start
// scene, and the stored options applied at every main-scene start without the
// options panel being opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "services/LocalAdvertService.h"
#include "services/WatchAD.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"
#include "shell/Stats.h"
#include "shell/StoredKeys.h"
#include "../scenes/store_dir.h"

namespace {

// Runs the game's real scenes from a store to the finished menu and checks what the start wrote,
// which options it applied and what the windows show. Values go into the store before Start,
// because the start scene and the main scene read them while they come up; afterwards the tests
// look at Prefs, the managers' instances and the objects in the world. GameOnFile adds a store on
// disk: a second game over the same file, after a flush of the first, stands for a restart. The
// StoredKeyTable tests compare such stores with the table of known keys.
struct GameStart {
  kv::World world;
  kv::World::Scope scope{world};

  GameStart() { kv::install_drawing(world, KORVANE_DATA_DIR); }
  kv::Store& store() { return kv::StoreService::Of(world); }
  // The app starts: scene 0, which hands over to the main scene.
  void Start() {
    // The scenes have to be registered before scene 0 can be loaded, and the frames after that let
    // it hand over to the main scene.
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(0);
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60.0f);
  }
};

TEST(GameStart, StartSceneCountsTheAppStartAndMainSceneStoresTheDefaults) {
  GameStart game;
  // Planted so that its absence after Start shows that the start removes it.
  game.store().set_int("Online_Warning", 1);
  game.store().set_int("previous_gametime", 25);
  game.Start();

  ASSERT_NE(Manager::Instance(), nullptr) << "the main scene is up";
  EXPECT_EQ(Prefs::GetInt("appOpens"), 1);
  EXPECT_EQ(Prefs::GetInt("startups"), 1);
  EXPECT_FALSE(Prefs::HasKey("Online_Warning"));
  EXPECT_EQ(Prefs::GetInt("menuOpens"), 1);
  // -1 means that no time has been set; the statistics window shows it as a dash.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("bossFight_normal_time"), -1.0f);
  // The options' own defaults, with the panel never opened.
  for (const char* key : {"Modifier_PlayerSwitch", "Modifier_BestPerformance", "Modifier_Vibrate", "isMuted"}) {
    // A missing key also reads as 0, so the value alone would not show that the default was
    // stored.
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
  // Muting shows up as a master volume of 0.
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
  // The hint begins at 8 missing tickets: progress 12 leaves 20 - 12 = 8 and shows it, 11 leaves 9
  // and does not. The ticket counts match the progress, as 52, 51 and 59 are 12, 11 and 19 past
  // 40.
  for (const Case& k : {Case{52, 12, true, "8", "12/20"}, {51, 11, false, "", "11/20"}, {59, 19, true, "1", "19/20"}}) {
    // Each case needs a new world, since the values must be stored before the scenes start.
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
    // 19 dividers cut the bar into 20 parts, one per ticket of a coupon.
    EXPECT_EQ(bar->dividers, 19);
    EXPECT_EQ(bar->progressText->text, k.bar) << k.tickets;
  }
}

// A game over a store file, as a restart sees it.
struct GameOnFile : GameStart {
  // The base has already made the world current. The service must be added before Start or store()
  // is called, because the world would otherwise use a store that is not this file.
  explicit GameOnFile(const std::filesystem::path& file) {
    world.add_service(std::make_unique<kv::StoreService>(std::move(kv::Store::open(file).store)));
  }
  // ASSERT_TRUE leaves only this helper: if the button cannot be pressed the test is marked
  // failed, but the caller carries on. The step lets the game react before the caller looks.
  void Press(const char* name) {
    ASSERT_TRUE(kv::Input::ensure(world).press_button(name)) << name;
    world.step(1.0f / 60.0f);
  }
  // Looks at the tick's own active flag, so it also works while the menu is hidden. A menu, button
  // or tick that is not found counts as not ticked.
  bool Ticked(const char* button) {
    kv::GameObject* menu = nullptr;
    // The list can hold null entries. The loop does not stop at a match, so the last object of
    // that name is used.
    for (const auto& o : world.objects())
      if (o && o->name() == "Boss Fight Menu") menu = o.get();
    kv::GameObject* b = menu != nullptr ? menu->find_child(button) : nullptr;
    kv::GameObject* tick = b != nullptr ? b->find_child("Tick") : nullptr;
    return tick != nullptr && tick->active_self();
  }
};


TEST(GameStart, TheMenusChoicesSurviveTheReloadAfterAMatchAndARestart) {
  // Declared outside both blocks so that the directory outlives the first game and the second can
  // open the same file.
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
    // Fetched again because the reload builds the scene anew; a pointer taken before it must not
    // be used.
    BossFightManager* mode = BossFightManager::Instance();
    EXPECT_FALSE(mode->isSolo);
    EXPECT_TRUE(mode->lastChance);
    EXPECT_FALSE(mode->sharedLife);
    EXPECT_TRUE(game.Ticked("Last Chance"));
    EXPECT_TRUE(game.Ticked("2 Players"));

    game.Press("1 Player");  // a solo game drops the two-player options
    EXPECT_FALSE(BossFightManager::Instance()->lastChance);
    // Writes the choices to the file, which is all that the second game gets from this one.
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
  // The three frames let the scene load and its components start, which is when the play time is
  // added up.
  auto reload = [](GameOnFile& game) {
    game.world.load_scene(1);  // as every end of a match does
    for (int i = 0; i < 3; ++i) game.world.step(1.0f / 60.0f);
  };
  // Choosing the mode is not enough: both sides have to be ready before the match, and with it
  // game time, runs.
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
    // Taken before the reload, as this is the game time the reload has to add. The stored total is
    // in whole seconds, so the fraction is cut here too.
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
    // The second run adds only its own seconds to the total it found, so nothing from the first
    // run is counted twice.
    EXPECT_EQ(Prefs::GetInt("gametime"), total + played);
  }
}

// Returns a path in a new, empty directory; the file itself is not created. The process id keeps
// test processes that run side by side apart, and remove_all clears what an earlier process with
// the same id left. The caller deletes the directory when done.
std::filesystem::path FreshStoreFile(const char* name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir / kv::Store::kFileName;
}

TEST(GameStart, TheOptionsPanelShowsTheChosenSpeedAndEachSwitchOnOrOff) {
  const std::filesystem::path file = FreshStoreFile("korvane-options-faces");
  // Reads the tick's own flag and so works before the window has been opened, which the first
  // checks below depend on.
  auto face = [](kv::World& world, const char* button) {
    kv::GameObject* panel = world.find("Options Window");
    kv::GameObject* b = panel != nullptr ? panel->find_child(button) : nullptr;
    kv::GameObject* tick = b != nullptr ? b->find_child("Tick") : nullptr;
    return tick != nullptr && tick->active_self();
  };
  {
    GameOnFile game(file);
    game.Start();
    // A new player sees x1 chosen and every switch off.
    EXPECT_TRUE(face(game.world, "Speed 1"));
    for (const char* b : {"Speed 2", "Speed 3", "Player Switch", "Best Performance", "Vibrate", "Mute"})
      EXPECT_FALSE(face(game.world, b)) << b;
    game.Press("Options");
    for (int i = 0; i < 60; ++i) game.world.step(1.0f / 60.0f);  // the window appears
    game.Press("Speed 3");
    game.Press("Vibrate");
    game.Press("Mute");
    // The speeds exclude each other, so choosing x3 clears x1, while Vibrate and Mute are switched
    // independently.
    EXPECT_FALSE(face(game.world, "Speed 1"));
    EXPECT_TRUE(face(game.world, "Speed 3"));
    EXPECT_TRUE(face(game.world, "Vibrate"));
    EXPECT_TRUE(face(game.world, "Mute"));
    game.store().flush();
  }
  // Nothing is pressed in this second game, so the faces can only come from the file.
  GameOnFile game(file);
  game.Start();
  for (const char* b : {"Speed 3", "Vibrate", "Mute"}) EXPECT_TRUE(face(game.world, b)) << b;
  for (const char* b : {"Speed 1", "Speed 2", "Player Switch", "Best Performance"}) EXPECT_FALSE(face(game.world, b)) << b;
  std::filesystem::remove_all(file.parent_path());
}

TEST(GameStart, TheStatisticsWindowShowsTheStoredStatisticsAndTheBackKeysCloseIt) {
  GameStart game;
  kv::Store& store = game.store();
  // 11229 seconds, shown as 3h 07m: the 9 seconds are dropped and the minutes padded to two
  // digits.
  store.set_int("gametime", 3 * 3600 + 7 * 60 + 9);
  store.set_int("bossFight_Plays", 12);
  store.set_int("versus_Plays", 5);
  store.set_int("dailyBoss_Tries", 3);
  store.set_int("dailyBoss_Wins", 2);
  store.set_int("boss1_record", 4);
  store.set_int("boss2_record", 2);
  store.set_int("boss1_record_hard", 1);
  store.set_float("bossFight_normal_time", 754.6f);
  store.set_int("endless_record", 17);
  store.set_int("online_versus", 2);
  store.set_int("endless_revives", 1);
  store.set_int("dailyBoss_revives", 2);
  store.set_int("Update_1.0", 1);  // the update notice was read: nothing over the menu
  game.Start();
  kv::Input& input = kv::Input::ensure(game.world);
  ASSERT_TRUE(input.press_button("Statistics"));
  for (int i = 0; i < 60; ++i) game.world.step(1.0f / 60.0f);
  kv::GameObject* window = game.world.find("Statistics Window");
  ASSERT_NE(window, nullptr);
  // Gives the text of a row, or "(hidden)" if the row is missing or something above it is switched
  // off. The same call therefore shows both the contents and whether the window is open.
  auto value = [&](const char* row) {
    kv::GameObject* line = window->find_child(row);
    kv::GameObject* label = line != nullptr ? line->find_child("Value") : nullptr;
    return label != nullptr && label->active_in_hierarchy() ? label->get_component<kv::Text>()->text : "(hidden)";
  };
  EXPECT_EQ(value("TIME PLAYED"), "3h 07m");
  // 12 boss fights, 5 versus matches and 3 daily tries make 20; the 2 online matches are not added
  // on top.
  EXPECT_EQ(value("MATCHES PLAYED"), "20");
  EXPECT_EQ(value("BOSS FIGHTS"), "12");
  EXPECT_EQ(value("FURTHEST LEVEL"), "2");
  // Normal wins are summed over the bosses, 4 + 2 = 6, and hard wins are counted apart.
  EXPECT_EQ(value("BOSSES BEATEN / HARD"), "6 / 1");
  // 754.6 s is 12 times 60 plus 34.6, and the fraction is cut, not rounded up to 35.
  EXPECT_EQ(value("BEST TIME"), "12:34");
  EXPECT_EQ(value("BEST TIME HARD"), "-");
  EXPECT_EQ(value("ENDLESS RECORD / HARD"), "17 / 0");
  EXPECT_EQ(value("DAILY BOSS WINS / TRIES"), "2 / 3");
  EXPECT_EQ(value("ONLINE MATCHES"), "2");
  // Revives of both modes together: 1 from endless and 2 from the daily boss.
  EXPECT_EQ(value("REVIVES"), "3");
  EXPECT_EQ(value("APP STARTS"), "1");

  input.tap_key(kv::Key::Escape);
  for (int i = 0; i < 60; ++i) game.world.step(1.0f / 60.0f);
  EXPECT_EQ(value("BOSS FIGHTS"), "(hidden)");
  EXPECT_NE(Manager::Instance(), nullptr) << "the back key closed the window, not the game";
  // A pad's B is the back key too.
  ASSERT_TRUE(input.press_button("Statistics"));
  for (int i = 0; i < 60; ++i) game.world.step(1.0f / 60.0f);
  EXPECT_EQ(value("BOSS FIGHTS"), "12");
  input.tap_key(kv::Key::Pad2B);
  for (int i = 0; i < 60; ++i) game.world.step(1.0f / 60.0f);
  EXPECT_EQ(value("BOSS FIGHTS"), "(hidden)");
}

TEST(GameStart, TheVipWindowPlaysAVideoAndPaysItsTicketsOnlyWhenItRunsToItsEnd) {
  GameStart game;
  game.store().set_int("Update_1.0", 1);  // the update notice was read: nothing over the menu
  game.Start();
  kv::Input& input = kv::Input::ensure(game.world);
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) game.world.step(1.0f / 60.0f);
  };
  ASSERT_TRUE(input.press_button("VIP"));
  run(15.0);  // the options give up offline, the first videos load
  ASSERT_TRUE(input.press_button("Watch VIP Video"));
  run(1.0);
  auto* adverts = kv::LocalAdvertService::Find(game.world);
  ASSERT_NE(adverts, nullptr);
  // Proves that a video is really showing, as closing it early means nothing otherwise.
  ASSERT_NE(adverts->showing(), nullptr) << "the stand-in advert is on screen";
  adverts->close_showing();  // closed early: no reward
  run(1.0);
  EXPECT_EQ(game.store().get_int("VIP"), 0);
  EXPECT_EQ(game.store().get_int(TicketManager::kTickets), 0);
  run(20.0);  // the unit comes back
  ASSERT_TRUE(input.press_button("Watch VIP Video"));
  // Long enough for the video to end by itself; nothing closes it this time, so the reward depends
  // on that end.
  run(7.0);
  EXPECT_EQ(adverts->showing(), nullptr);
  EXPECT_EQ(game.store().get_int("VIP"), 1);
  EXPECT_EQ(game.store().get_int(TicketManager::kTickets), 5);
  kv::GameObject* window = game.world.find("VIP Window");
  ASSERT_NE(window, nullptr);
  const WatchAD* panel = window->find_child("Content")->get_component<WatchAD>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->remainingVideos->text, "4");
}

// The components the main scene has today that store defaults; the others
// (daily ticket, daily boss) come with their modes.
bool InThisBuild(StoredKeys::Owner owner) {
  using StoredKeys::Owner;
  // The owners listed must have stored their defaults by the end of a first start. For the others
  // a missing key is accepted, though a key that does exist is still checked.
  switch (owner) {
    case Owner::Stats:
    case Owner::Manager:
    case Owner::DatabaseManager:
    case Owner::TicketManager:
    case Owner::Modifiers:
    case Owner::SoundManager:
    case Owner::SpaceshipCreation:
      return true;
    default:
      return false;
  }
}

// The value a key of the table holds, as the table writes its default.
std::string StoredText(kv::Store& store, const StoredKeys::Entry& key) {
  switch (key.type) {
    case kv::StoreType::Int: return std::to_string(store.get_int(key.name));
    case kv::StoreType::Float: {
      // A stream writes -1 as "-1", the way the table does, where std::to_string would give
      // "-1.000000".
      std::ostringstream text;
      text << store.get_float(key.name);
      return text.str();
    }
    case kv::StoreType::String: return store.get_string(key.name);
  }
  return {};
}

TEST(StoredKeyTable, AFirstStartStoresEveryDefaultAndNothingOutsideTheTable) {
  GameStart game;
  game.Start();
  kv::Store& store = game.store();
  for (const StoredKeys::Entry& key : StoredKeys::All()) {
    // A prefix entry stands for a family of names, so there is no single key to look up.
    if (key.prefix) continue;
    SCOPED_TRACE(key.name);
    if (key.owner == StoredKeys::Owner::None) {
      // No ownership flag, code or unlock exists on a new installation.
      if (key.flag) {
        EXPECT_FALSE(store.exists(key.name));
      }
      continue;
    }
    if (!store.exists(key.name)) {
      EXPECT_FALSE(InThisBuild(key.owner)) << "nobody stored the default";
      continue;
    }
    EXPECT_EQ(store.type_of(key.name), key.type);
    // Some defaults are made up at run time, such as the one for "tag", so the table has no value
    // to compare and the type check has to do.
    if (!key.value) continue;
    // The first visit of the menu is counted at once.
    EXPECT_EQ(StoredText(store, key), key.name == "menuOpens" ? "1" : *key.value);
  }
  // The other direction: a key that some component stores without an entry in the table fails
  // here.
  for (const std::string& name : store.keys()) EXPECT_NE(StoredKeys::Find(name), nullptr) << name << " is not in the table";
  // Numbered keys by their exact names, and none past the ranges.
  for (const char* name : {"boss10_record_hard", "used_background0", "used_background13", "used_ship21", "weapon9_dps"})
    EXPECT_TRUE(store.exists(name)) << name;
  // Names just outside the ranges. Backgrounds start at 0 and end at 13, while ships start at 1,
  // so used_ship0 must not be known.
  for (const char* name : {"boss11_record", "used_ship0", "used_background14", "versus_Gun10"})
    EXPECT_EQ(StoredKeys::Find(name), nullptr) << name;
}

TEST(StoredKeyTable, ASecondStartLeavesEveryStoredValueAlone) {
  const std::filesystem::path file = FreshStoreFile("korvane-key-table");
  // Points into the table instead of copying entries, so the entries have to stay in place until
  // the last loop.
  std::vector<const StoredKeys::Entry*> changed;
  // A player's store: every key that a first start made gets a value no
  // default has; an on/off key is on, and the menu is set for two players
  // with the last chance on (shared lives and last chance exclude each other).
  const std::map<std::string, int> onOff = {
      {"Modifier_PlayerSwitch", 1}, {"Modifier_BestPerformance", 1}, {"Modifier_Vibrate", 1}, {"isMuted", 1},
      {"two_SpecialShip", 1},       {"four_SpecialShip", 1},         {"menu_solo", 0},        {"menu_sharedlife", 0},
      {"menu_lastchance", 1}};
  {
    GameOnFile game(file);
    game.Start();
    kv::Store& store = game.store();
    for (const StoredKeys::Entry& key : StoredKeys::All()) {
      // Only keys that the first start stored are changed; adding others would test values the
      // game never wrote.
      if (key.prefix || !store.exists(key.name)) continue;
      changed.push_back(&key);
      switch (key.type) {
        case kv::StoreType::Int: store.set_int(key.name, onOff.contains(key.name) ? onOff.at(key.name) : 37); break;
        case kv::StoreType::Float: store.set_float(key.name, 2.5f); break;
        case kv::StoreType::String: store.set_string(key.name, "kept"); break;
      }
    }
    store.flush();
  }
  // With no changed keys the loop at the end would check nothing and still pass.
  ASSERT_FALSE(changed.empty());
  GameOnFile game(file);
  game.Start();
  kv::Store& store = game.store();
  // What every start writes on purpose.
  const std::map<std::string, std::string> restarted = {
      {"menuOpens", "38"}, {"appOpens", "38"}, {"startups", "38"}, {"ver", Manager::Instance()->update},
      {"previous_gametime", "0"}};
  for (const StoredKeys::Entry* key : changed) {
    SCOPED_TRACE(key->name);
    if (key->name == "LocalNotifications") continue;  // rescheduled at every visit
    // Keys that every start rewrites have their own expected values: the three counters go from 37
    // to 38, and the play time of the run begins at 0.
    const auto again = restarted.find(key->name);
    // The order matters: a rewritten key comes first, then the on/off keys, and only then the
    // common value of the type.
    const std::string expected = again != restarted.end()                     ? again->second
                                 : onOff.contains(key->name) ? std::to_string(onOff.at(key->name))
                                 : key->type == kv::StoreType::Int                                  ? "37"
                                 : key->type == kv::StoreType::Float ? "2.5"
                                                                     : "kept";
    EXPECT_EQ(StoredText(store, *key), expected);
  }
  std::filesystem::remove_all(file.parent_path());
}

TEST(StoredKeyTable, TheDumpListsEveryKeyWithItsDefault) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::Store& store = kv::StoreService::Of(world);
  // No scene runs in this test, so just the keys set here are stored. The 0 differs from the
  // default of 1, which shows that the dump prints the stored value beside the default.
  store.set_int("change_name", 0);
  store.set_int("event_halloween2021_used_spaceship4", 1);
  store.set_string("somebody_elses_key", "x");
  std::ostringstream out;
  StoredKeys::Dump(store, out);
  const std::string dump = out.str();
  std::size_t lines = 0;
  for (const char c : dump) lines += c == '\n' ? 1 : 0;
  std::size_t listed = 0;
  // Prefix entries get no line of their own; a stored key that matches one is listed under its
  // full name.
  for (const StoredKeys::Entry& key : StoredKeys::All()) listed += key.prefix ? 0 : 1;
  // The two extra lines are the stored keys without an exact entry: the event ship, known by its
  // prefix, and the unlisted key.
  EXPECT_EQ(lines, listed + 2);
  // Columns are name, type, value, state and default, separated by tabs. A missing key shows what
  // reading it gives, not its default: bossFight_hard_time prints 0 beside a default of -1.
  for (const char* line :
       {"change_name\tint\t0\tstored\tdefault 1 by Stats\n", "menuOpens\tint\t0\tmissing\tdefault 0 by Stats\n",
        "bossFight_hard_time\tfloat\t0\tmissing\tdefault -1 by Stats\n",
        "SpaceshipCreation_Speed\tint\t0\tmissing\tdefault 3 by SpaceshipCreation\n",
        "tag\tstring\t\tmissing\tdefault made up by DatabaseManager\n", "RateUs\tint\t0\tmissing\tno default\n",
        "event_halloween2021_used_spaceship4\tint\t1\tstored\tno default\n",
        "somebody_elses_key\tstring\tx\tunlisted\tno default\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
}

}  // namespace
