/*
 * Prepares the stored statistics on creation, storing defaults before AfterInit() counts the visit
 * and grants ships, then answers simple queries from Prefs.
 */
#include "shell/Stats.h"

#include "core/Prefs.h"
#include "shell/StoredKeys.h"

void Stats::awake() {
  Init();
  AfterInit();
}

void Stats::Init() { StoredKeys::StoreDefaults(Prefs::Store(), StoredKeys::Owner::Stats); }

void Stats::AfterInit() {
  Prefs::Increment("menuOpens");
  // A count of 5 grants the ship, 4 does not; repeating the grant changes nothing.
  if (Prefs::GetInt(Stats::kVIP) > 4) Prefs::SetInt("two_SpecialShip", 1);
  // Only the key's presence matters here, not its value.
  if (Prefs::HasKey("RedeemCode")) Prefs::SetInt("four_SpecialShip", 1);
}

void Stats::SetPref(std::string_view key, int defaultValue) {
  // A stored 0 counts as present and is kept.
  if (!Prefs::HasKey(key)) Prefs::SetInt(key, defaultValue);
}

int Stats::GetMatchesPlayed() {
  return Prefs::GetInt(Stats::kBossFightPlays) + Prefs::GetInt("versus_Plays") + Prefs::GetInt("dailyBoss_Tries");
}

void Stats::IncrementStat(std::string_view statName) { Prefs::Increment(statName); }

int Stats::GetDailyBossWins() { return Prefs::GetInt("dailyBoss_Wins"); }
