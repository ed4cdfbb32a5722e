#include "shell/Stats.h"

#include "core/Prefs.h"
#include "shell/Manager.h"

namespace {

void AddNumbered(std::vector<std::pair<std::string, int>>& out, std::string_view prefix, int first, int last,
                 std::string_view suffix = {}) {
  for (int n = first; n <= last; ++n) out.emplace_back(Prefs::Key(prefix, n, suffix), 0);
}

std::vector<std::pair<std::string, int>> MakeIntDefaults() {
  std::vector<std::pair<std::string, int>> keys = {
      {Stats::kChangeName, 1},
      {"menuOpens", 0},
      {Manager::kGameTime, 0},
      {Manager::kPreviousGameTime, 0},
      {Stats::kVIP, 0},
      {"two_SpecialShip", 0},
      {"four_SpecialShip", 0},
      {"received_dailyticket", 0},
      {"watched_dailyticket", 0},
      {"DailyBoss_DefeatedToday", 0},
      {"watched_dailyboss", 0},
  };
  for (const char* key :
       {Stats::kBossFightPlays, Stats::kBossFight1p, Stats::kBossFight2p, "endless_1p", "endless_2p", "dailyBoss_1p",
        "dailyBoss_2p", Stats::kOptionNormal, Stats::kOptionHard, Stats::kOptionLastChance, Stats::kOptionSharedLife,
        Stats::kOptionPlayerSwitch, Stats::kOptionGameSpeed, "versus_Plays", "versus_RedWins", "versus_BlueWins",
        "online_bossFight", "online_versus", "brickbreaker_Tries", "brickbreaker_Wins", "dailyBoss_Tries",
        "dailyBoss_Wins", "endless_record", "endless_record_hard", "endless_defeated", Stats::kBossFightRevives,
        "endless_revives", "dailyBoss_revives", "used_upgrade_size", "used_upgrade_speed", "used_upgrade_life",
        "used_upgrade_weapon", "used_upgrade_inactiveshots"})
    keys.emplace_back(key, 0);
  AddNumbered(keys, "versus_Gun", 1, 9);
  AddNumbered(keys, "dailyBoss_Tries_boss", 1, 2);
  AddNumbered(keys, "dailyBoss_Wins_boss", 1, 2);
  AddNumbered(keys, Stats::kBoss, 1, 10, Stats::kRecord);
  AddNumbered(keys, Stats::kBoss, 1, 10, Stats::kRecordHard);
  AddNumbered(keys, Stats::kUsedShip, 1, 21);
  AddNumbered(keys, Stats::kUsedWeapon, 1, 9);
  AddNumbered(keys, Stats::kUsedBackground, 0, 13);
  // NOTE: created as integers; they read as 0.0 until the first match
  // writes its damage per second as a float.
  AddNumbered(keys, Stats::kWeapon, 1, 9, Stats::kDps);
  return keys;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& Stats::IntDefaults() {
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
      {Stats::kBossFightNormalTime, -1.0f},
      {Stats::kBossFightHardTime, -1.0f},
  };
  return keys;
}

void Stats::awake() {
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
  if (Prefs::GetInt(Stats::kVIP) > 4) Prefs::SetInt("two_SpecialShip", 1);
  if (Prefs::HasKey("RedeemCode")) Prefs::SetInt("four_SpecialShip", 1);
}

void Stats::SetPref(std::string_view key, int defaultValue) {
  if (!Prefs::HasKey(key)) Prefs::SetInt(key, defaultValue);
}

int Stats::GetMatchesPlayed() {
  return Prefs::GetInt(Stats::kBossFightPlays) + Prefs::GetInt("versus_Plays") + Prefs::GetInt("dailyBoss_Tries");
}

void Stats::IncrementStat(std::string_view statName) { Prefs::Increment(statName); }

int Stats::GetDailyBossWins() { return Prefs::GetInt("dailyBoss_Wins"); }
