#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene_singleton.h"

// Creates the defaults of the statistics keys when the main scene starts and
// answers the few questions other screens ask about them.
class Stats : public kv::SceneSingleton<Stats> {
 public:
  // Stores the default of every statistics key that is missing.
  void Init();
  // Counts the menu visit and grants the ships that VIP status and the ship
  // code unlock.
  void AfterInit();
  void SetPref(std::string_view key, int defaultValue);
  int GetMatchesPlayed();
  void IncrementStat(std::string_view statName);
  int GetDailyBossWins();

  // The integer keys Init creates, with their defaults, in a stable order.
  static const std::vector<std::pair<std::string, int>>& IntDefaults();
  // The text keys Init creates, with their defaults.
  static const std::vector<std::pair<std::string, std::string>>& StringDefaults();
  // The float keys Init creates, with their defaults.
  static const std::vector<std::pair<std::string, float>>& FloatDefaults();

 protected:
  // NOTE: Init and AfterInit run at creation, so every other object of the
  // main scene reads the defaults in its own start-up steps.
  void awake() override;
};
