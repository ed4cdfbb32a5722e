/*
 * Makes sure the statistics keys exist and then updates the few that depend on a menu visit. Init
 * walks three tables of defaults and writes only what is missing, so existing progress survives
 * and keys added to a table later reach old stores too. AfterInit follows it, counting the visit
 * and setting the ship unlocks. The remaining methods are thin reads and increments on the same
 * store.
 */
#include "shell/Stats.h"

#include "shell/Prefs.h"

namespace {

void AddNumbered(std::vector<std::pair<std::string, int>>& out, std::string_view prefix, int first, int last,
                 std::string_view suffix = {}) {
  // Both ends are included: "boss" from 1 to 10 with "_record" gives boss1_record to
  // boss10_record, each starting at 0.
  for (int n = first; n <= last; ++n) out.emplace_back(Prefs::Key(prefix, n, suffix), 0);
}

std::vector<std::pair<std::string, int>> MakeIntDefaults() {
  // These names are the stored keys themselves; renaming one leaves the old value behind and
  // starts again from the default.
  std::vector<std::pair<std::string, int>> keys = {
      {"change_name", 1},
      {"menuOpens", 0},
      {"gametime", 0},
      {"previous_gametime", 0},
      {"VIP", 0},
      {"two_SpecialShip", 0},
      {"four_SpecialShip", 0},
      {"received_dailyticket", 0},
      {"watched_dailyticket", 0},
      {"DailyBoss_DefeatedToday", 0},
      {"watched_dailyboss", 0},
  };
  for (const char* key :
       {"bossFight_Plays", "bossFight_1p", "bossFight_2p", "endless_1p", "endless_2p", "dailyBoss_1p",
        "dailyBoss_2p", "option_normal", "option_hard", "option_lastchance", "option_sharedlife",
        "option_playerswitch", "option_gamespeed", "versus_Plays", "versus_RedWins", "versus_BlueWins",
        "online_bossFight", "online_versus", "brickbreaker_Tries", "brickbreaker_Wins", "dailyBoss_Tries",
        "dailyBoss_Wins", "endless_record", "endless_record_hard", "endless_defeated", "bossFight_revives",
        "endless_revives", "dailyBoss_revives", "used_upgrade_size", "used_upgrade_speed", "used_upgrade_life",
        "used_upgrade_weapon", "used_upgrade_inactiveshots"})
    keys.emplace_back(key, 0);
  AddNumbered(keys, "versus_Gun", 1, 9);
  AddNumbered(keys, "dailyBoss_Tries_boss", 1, 2);
  AddNumbered(keys, "dailyBoss_Wins_boss", 1, 2);
  AddNumbered(keys, "boss", 1, 10, "_record");
  AddNumbered(keys, "boss", 1, 10, "_record_hard");
  AddNumbered(keys, "used_ship", 1, 21);
  AddNumbered(keys, "used_weapon", 1, 9);
  // Backgrounds count from 0, unlike the other numbered groups, which makes 14 keys.
  AddNumbered(keys, "used_background", 0, 13);
  // NOTE: created as integers; they read as 0.0 until the first match
  // writes its damage per second as a float.
  AddNumbered(keys, "weapon", 1, 9, "_dps");
  return keys;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& Stats::IntDefaults() {
  // Built on the first call and kept for the whole program, so the returned reference stays valid.
  static const std::vector<std::pair<std::string, int>> keys = MakeIntDefaults();
  return keys;
}

const std::vector<std::pair<std::string, std::string>>& Stats::StringDefaults() {
  static const std::vector<std::pair<std::string, std::string>> keys = {
      {"online_teammate", "unknown"},
      {"online_mode", "bossfight"},
  };
  return keys;
}

const std::vector<std::pair<std::string, float>>& Stats::FloatDefaults() {
  // -1: no finished campaign yet.
  static const std::vector<std::pair<std::string, float>> keys = {
      {"bossFight_normal_time", -1.0f},
      {"bossFight_hard_time", -1.0f},
  };
  return keys;
}

void Stats::awake() {
  // Init goes first so that AfterInit works on keys that already exist.
  Init();
  AfterInit();
}

void Stats::Init() {
  for (const auto& [key, value] : IntDefaults()) SetPref(key, value);
  for (const auto& [key, value] : StringDefaults())
    if (!Prefs::HasKey(key)) Prefs::SetString(key, value);
  for (const auto& [key, value] : FloatDefaults())
    if (!Prefs::HasKey(key)) Prefs::SetFloat(key, value);
}

void Stats::AfterInit() {
  Prefs::Increment("menuOpens");
  // Unlocks from a VIP value of 5 upwards. The ship flag is only ever set here, so a later drop of
  // the value doesn't take the ship away.
  if (Prefs::GetInt("VIP") > 4) Prefs::SetInt("two_SpecialShip", 1);
  // The presence of the key is enough; its content isn't looked at.
  if (Prefs::HasKey("RedeemCode")) Prefs::SetInt("four_SpecialShip", 1);
}

void Stats::SetPref(std::string_view key, int defaultValue) {
  // A stored 0 counts as present, so a default such as the 1 of "change_name" doesn't overwrite
  // it.
  if (!Prefs::HasKey(key)) Prefs::SetInt(key, defaultValue);
}

// Adds three counters: 3 boss fights, 2 versus matches and 4 daily boss tries give 9. The endless
// and brickbreaker counters aren't part of the sum.
int Stats::GetMatchesPlayed() {
  return Prefs::GetInt("bossFight_Plays") + Prefs::GetInt("versus_Plays") + Prefs::GetInt("dailyBoss_Tries");
}

void Stats::IncrementStat(std::string_view statName) { Prefs::Increment(statName); }

int Stats::GetDailyBossWins() { return Prefs::GetInt("dailyBoss_Wins"); }
