#pragma once

#include <string_view>

#include "engine/scene_singleton.h"

// Creates the defaults of the statistics keys when the main scene starts and
// answers the few questions other screens ask about them.
class Stats : public kv::SceneSingleton<Stats> {
 public:
  // Stored statistics that the match modes count and this class creates.
  // VIP videos watched, 0..5 (VIP status above 4), counted by the adverts.
  static constexpr const char* kVIP = "VIP";
  // 1 while the public name may be changed this week (the name settings).
  static constexpr const char* kChangeName = "change_name";
  static constexpr const char* kBossFightPlays = "bossFight_Plays";
  static constexpr const char* kBossFight1p = "bossFight_1p";
  static constexpr const char* kBossFight2p = "bossFight_2p";
  static constexpr const char* kBossFightRevives = "bossFight_revives";
  static constexpr const char* kOptionNormal = "option_normal";
  static constexpr const char* kOptionHard = "option_hard";
  static constexpr const char* kOptionGameSpeed = "option_gamespeed";
  static constexpr const char* kOptionLastChance = "option_lastchance";
  static constexpr const char* kOptionPlayerSwitch = "option_playerswitch";
  static constexpr const char* kOptionSharedLife = "option_sharedlife";
  // Numbered: kUsedShip + ship id, kBoss + level + kRecord or kRecordHard.
  static constexpr const char* kUsedShip = "used_ship";
  static constexpr const char* kUsedWeapon = "used_weapon";
  static constexpr const char* kUsedBackground = "used_background";
  static constexpr const char* kBoss = "boss";
  static constexpr const char* kRecord = "_record";
  static constexpr const char* kRecordHard = "_record_hard";
  // kWeapon + weapon id + kDps: the damage per second of the last campaign.
  static constexpr const char* kWeapon = "weapon";
  static constexpr const char* kDps = "_dps";
  // The best campaign times, -1 before the first.
  static constexpr const char* kBossFightNormalTime = "bossFight_normal_time";
  static constexpr const char* kBossFightHardTime = "bossFight_hard_time";
  // Endless.
  static constexpr const char* kEndless1p = "endless_1p";
  static constexpr const char* kEndless2p = "endless_2p";
  static constexpr const char* kEndlessRecord = "endless_record";
  static constexpr const char* kEndlessRecordHard = "endless_record_hard";
  static constexpr const char* kEndlessDefeated = "endless_defeated";
  static constexpr const char* kEndlessRevives = "endless_revives";
  // The daily boss; numbered per boss: kDailyBossTriesBoss + id.
  static constexpr const char* kDailyBoss = "DailyBoss";
  static constexpr const char* kDailyBossAd = "DailyBoss_AD";
  static constexpr const char* kDailyBossDefeatedToday = "DailyBoss_DefeatedToday";
  static constexpr const char* kWatchedDailyBoss = "watched_dailyboss";
  static constexpr const char* kDailyBossTries = "dailyBoss_Tries";
  static constexpr const char* kDailyBossTriesBoss = "dailyBoss_Tries_boss";
  static constexpr const char* kDailyBoss1p = "dailyBoss_1p";
  static constexpr const char* kDailyBoss2p = "dailyBoss_2p";
  static constexpr const char* kDailyBossWins = "dailyBoss_Wins";
  static constexpr const char* kDailyBossWinsBoss = "dailyBoss_Wins_boss";
  static constexpr const char* kDailyBossRevives = "dailyBoss_revives";

  // Stores the default of every key the key table gives to Stats, where missing.
  void Init();
  // Counts the menu visit and grants the ships that VIP status and the ship
  // code unlock.
  void AfterInit();
  void SetPref(std::string_view key, int defaultValue);
  int GetMatchesPlayed();
  void IncrementStat(std::string_view statName);
  int GetDailyBossWins();

 protected:
  // NOTE: Init and AfterInit run at creation, so every other object of the
  // main scene reads the defaults in its own start-up steps.
  void awake() override;
};
