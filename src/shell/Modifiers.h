#pragma once

#include <array>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/component.h"

// The options panel: game speed, player switch, best performance and
// vibration, stored and restored at every start and pushed into Manager,
// MusicManager and PerformanceManager.
class Modifiers : public kv::Component {
 public:
  // The stored options.
  static constexpr const char* kGameSpeed = "Modifier_GameSpeed";
  static constexpr const char* kPlayerSwitch = "Modifier_PlayerSwitch";
  static constexpr const char* kBestPerformance = "Modifier_BestPerformance";
  static constexpr const char* kVibrate = "Modifier_Vibrate";
  // Tick marks of speed levels 1, 2 and 3.
  std::array<kv::Ref<kv::GameObject>, 3> speedLevelToggles;
  float gameTimescale = 1.0f;
  bool playerSwitch = false;
  bool bestPerformance = false;
  bool vibrate = false;
  kv::Ref<kv::GameObject> playerSwitchToggle;
  kv::Ref<kv::GameObject> bestPerformanceToggle;
  kv::Ref<kv::GameObject> vibrateToggle;

  void SetSpeedLevel(int level);
  void TogglePlayerSwitch();
  void ToggleBestPerformance();
  void ToggleVibrate();
  void TurnOffSpeedLevels();

  // The match time scale and music pitch of a speed level; levels other
  // than 1..3 run at normal speed.
  struct SpeedLevel {
    float timescale = 1.0f;
    float pitch = 1.0f;
  };
  static SpeedLevel ForLevel(int level);

 protected:
  void on_enable() override;

 private:
  bool restored_ = false;
};
