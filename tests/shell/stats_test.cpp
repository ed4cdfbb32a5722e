// The statistics defaults of the main scene's start, the menu-visit count,
// the unlocks of AfterInit and the app-start counter.
#include <gtest/gtest.h>

#include <string>

#include "core/Prefs.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "shell/AppOpenData.h"
#include "shell/Stats.h"
#include "shell/StoredKeys.h"

namespace {

// GoogleTest builds a new fixture object for each test, so a test begins with its own world and
// carries no stored keys over from the one before.
class StatsTest : public ::testing::Test {
 protected:
  kv::World world;
  // Declared after the world because members are built in order and destroyed in reverse: the
  // scope must end before the world it refers to.
  kv::World::Scope scope{world};

  // One main-scene start: a new Stats object, the previous one gone.
  void StartMainScene() {
    // Looks the old object up by name, so the name must stay the same as the one created below. On
    // the first start nothing is found and the destroy is skipped.
    if (kv::GameObject* old = world.find("Stats")) world.destroy(old);
    // A zero-length step between destroying and creating lets the removal finish without passing
    // game time. A Stats added beside a living one does nothing, so the new visit would go
    // uncounted.
    world.step(0.0f);
    world.create_object("Stats")->add_component<Stats>();
  }
};

TEST_F(StatsTest, FirstStartOnAnEmptyStoreCreatesEveryDefault) {
  StartMainScene();
  for (const StoredKeys::Entry& key : StoredKeys::All()) {
    // The key table also lists keys of other owners. Those are skipped, since a start of Stats is
    // not expected to create them.
    if (key.owner != StoredKeys::Owner::Stats) continue;
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(Prefs::HasKey(key.name));
    if (key.type == kv::StoreType::Int) {
      // Table defaults are text, so the stored number is turned into text to compare. menuOpens is
      // the exception: the start that creates it also counts the visit, so it reads 1 whatever its
      // default.
      EXPECT_EQ(std::to_string(Prefs::GetInt(key.name)), key.name == "menuOpens" ? "1" : *key.value);
    }
  }
  EXPECT_EQ(Prefs::GetString("online_teammate"), "unknown");
  EXPECT_EQ(Prefs::GetString("online_mode"), "bossfight");
  EXPECT_FLOAT_EQ(Prefs::GetFloat("bossFight_normal_time"), -1.0f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("bossFight_hard_time"), -1.0f);
  EXPECT_EQ(Prefs::GetInt("change_name"), 1);
  EXPECT_EQ(Prefs::GetInt("menuOpens"), 1);
  // A few keys that must be there by their exact names.
  for (const char* key : {"boss10_record_hard", "boss1_record", "used_ship21", "used_background0",
                          "used_background13", "versus_Gun9", "dailyBoss_Wins_boss2", "weapon9_dps",
                          "used_upgrade_inactiveshots", "bossFight_Plays", "watched_dailyboss"})
    EXPECT_TRUE(Prefs::HasKey(key)) << key;
  // No ownership flag, no key that others create, no key without a default.
  for (const char* key : {"Spaceship_12", "Weapon_All", "background_stripes", "RedeemCode", "RateUs",
                          "tickets", "coupon_progress", "Modifier_GameSpeed", "boss1_Defeats", "boss11_record",
                          "used_background14", "used_ship0"})
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

// The values written between the two starts differ from the defaults, so a second start that wrote
// its defaults again would show.
TEST_F(StatsTest, SecondStartKeepsValuesAndCountsTheVisit) {
  StartMainScene();
  Prefs::SetInt("bossFight_Plays", 9);
  // 0 is a real stored value here, while the default is 1. A check for "is it zero" instead of "is
  // the key there" would wrongly put the 1 back.
  Prefs::SetInt("change_name", 0);
  Prefs::SetString("online_mode", "versus");
  Prefs::SetFloat("bossFight_normal_time", 812.5f);
  Prefs::SetFloat("weapon3_dps", 41.25f);
  StartMainScene();
  EXPECT_EQ(Prefs::GetInt("menuOpens"), 2);
  EXPECT_EQ(Prefs::GetInt("bossFight_Plays"), 9);
  EXPECT_EQ(Prefs::GetInt("change_name"), 0);
  EXPECT_EQ(Prefs::GetString("online_mode"), "versus");
  EXPECT_FLOAT_EQ(Prefs::GetFloat("bossFight_normal_time"), 812.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("weapon3_dps"), 41.25f);
}

TEST_F(StatsTest, SecondInstanceDoesNothing) {
  StartMainScene();
  // The first Stats is still alive, unlike in StartMainScene, so this one must not count a visit.
  world.create_object("Stats copy")->add_component<Stats>();
  EXPECT_EQ(Prefs::GetInt("menuOpens"), 1);
}

TEST_F(StatsTest, AfterInitUnlocks) {
  struct Case {
    int vip;
    bool redeemCode;
    int two, four;
  };
  // The pairs 5 and 4 pin the goal for the first unlock, and 7 shows that passing it also counts.
  // The redeem code alone decides the second unlock, even with VIP at 0.
  for (const Case& c : {Case{5, false, 1, 0}, Case{4, false, 0, 0}, Case{0, true, 0, 1}, Case{7, true, 1, 1}}) {
    SCOPED_TRACE(c.vip);
    kv::World fresh;
    // The inner scope makes the fresh world the one Prefs works on until the end of this round, so
    // no unlock leaks into the next case.
    kv::World::Scope inner(fresh);
    Prefs::SetInt("VIP", c.vip);
    if (c.redeemCode) Prefs::SetInt("RedeemCode", 1);
    // The keys must be stored before this line: the unlocks are checked straight after it, with no
    // step between.
    fresh.create_object("Stats")->add_component<Stats>();
    EXPECT_EQ(Prefs::GetInt("two_SpecialShip"), c.two);
    EXPECT_EQ(Prefs::GetInt("four_SpecialShip"), c.four);
  }
}

TEST_F(StatsTest, MatchesPlayedAndCounters) {
  StartMainScene();
  Stats* stats = Stats::Instance();
  ASSERT_NE(stats, nullptr);
  Prefs::SetInt("bossFight_Plays", 12);
  Prefs::SetInt("versus_Plays", 5);
  Prefs::SetInt("dailyBoss_Tries", 3);
  Prefs::SetInt("endless_1p", 40);  // not a match of the three kinds
  // 12 + 5 + 3 = 20; the 40 endless games would make it 60 if they were counted.
  EXPECT_EQ(stats->GetMatchesPlayed(), 20);
  stats->IncrementStat("dailyBoss_Wins");
  stats->IncrementStat("dailyBoss_Wins");
  EXPECT_EQ(stats->GetDailyBossWins(), 2);
  // A counter without a default starts from nothing, so its first increment stores 1.
  stats->IncrementStat("brand_new_counter");
  EXPECT_EQ(Prefs::GetInt("brand_new_counter"), 1);
  // SetPref fills in a missing key but leaves an existing one alone, so the 12 survives the 0.
  stats->SetPref("bossFight_Plays", 0);
  EXPECT_EQ(Prefs::GetInt("bossFight_Plays"), 12);
}

TEST_F(StatsTest, AppStartCounts) {
  Prefs::SetInt("Online_Warning", 1);
  Prefs::SetInt("previous_gametime", 321);
  Prefs::SetInt("startups", 4);
  world.create_object("AppOpenData")->add_component<AppOpenData>();
  EXPECT_EQ(Prefs::GetInt("appOpens"), 1);
  EXPECT_EQ(Prefs::GetInt("startups"), 5);
  EXPECT_FALSE(Prefs::HasKey("Online_Warning"));
  // A missing int reads as 0 too, so the key is checked separately: the value is reset, not
  // deleted like Online_Warning.
  EXPECT_TRUE(Prefs::HasKey("previous_gametime"));
  EXPECT_EQ(Prefs::GetInt("previous_gametime"), 0);
  // Shown again while the start scene lives: still one app start.
  kv::GameObject* object = world.find("AppOpenData");
  object->set_active(false);
  object->set_active(true);
  EXPECT_EQ(Prefs::GetInt("appOpens"), 1);
}

}  // namespace
