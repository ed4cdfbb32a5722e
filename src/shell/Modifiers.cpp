#include "shell/Modifiers.h"

#include "core/Prefs.h"
#include "shell/Manager.h"
#include "shell/MusicManager.h"
#include "shell/PerformanceManager.h"

namespace {

// Steps 2 to 4 of the options start: a missing key is stored as off; a
// stored "on" switches the option on once.
template <class Toggle>
void Restore(std::string_view key, bool current, Toggle toggle) {
  // The toggle flips the option, so it may run only while the option is off; calling it on an
  // active option would switch it off and store 0.
  if (!Prefs::HasKey(key)) {
    Prefs::SetInt(key, 0);
  } else if (Prefs::GetInt(key) > 0 && !current) {
    toggle();
  }
}

}  // namespace

Modifiers::SpeedLevel Modifiers::ForLevel(int level) {
  switch (level) {
    case 2: return {1.5f, 1.2f};
    case 3: return {3.0f, 1.5f};
    default: return {1.0f, 1.0f};
  }
}

void Modifiers::on_enable() {
  if (restored_) return;
  restored_ = true;
  if (Prefs::HasKey(kGameSpeed)) {
    SetSpeedLevel(Prefs::GetInt(kGameSpeed));
  } else {
    // NOTE: the first start's level 1 is shown as chosen too, so the panel
    // never opens with no speed picked.
    Prefs::SetInt(kGameSpeed, 1);
    TurnOffSpeedLevels();
    kv::set_active(speedLevelToggles[0], true);
  }
  Restore(kPlayerSwitch, playerSwitch, [this] { TogglePlayerSwitch(); });
  Restore(kBestPerformance, bestPerformance, [this] { ToggleBestPerformance(); });
  Restore(kVibrate, vibrate, [this] { ToggleVibrate(); });
  // The ticks mirror the options whatever the panel was built with.
  kv::set_active(playerSwitchToggle, playerSwitch);
  kv::set_active(bestPerformanceToggle, bestPerformance);
  kv::set_active(vibrateToggle, vibrate);
}

void Modifiers::SetSpeedLevel(int level) {
  TurnOffSpeedLevels();
  if (level >= 1 && level <= 3) {
    Prefs::SetInt(kGameSpeed, level);
    kv::set_active(speedLevelToggles[static_cast<std::size_t>(level - 1)], true);
  }
  const SpeedLevel speed = ForLevel(level);
  gameTimescale = speed.timescale;
  if (Manager* manager = Manager::Instance()) manager->gameTimescale = speed.timescale;
  if (MusicManager* music = MusicManager::Instance()) music->SetPitch(speed.pitch);
}

void Modifiers::TurnOffSpeedLevels() {
  for (const auto& tick : speedLevelToggles) kv::set_active(tick, false);
}

void Modifiers::TogglePlayerSwitch() {
  playerSwitch = !playerSwitch;
  Prefs::SetInt(kPlayerSwitch, playerSwitch ? 1 : 0);
  kv::set_active(playerSwitchToggle, playerSwitch);
  if (Manager* manager = Manager::Instance()) manager->SetPlayerSwitch(playerSwitch);
}

void Modifiers::ToggleBestPerformance() {
  bestPerformance = !bestPerformance;
  Prefs::SetInt(kBestPerformance, bestPerformance ? 1 : 0);
  kv::set_active(bestPerformanceToggle, bestPerformance);
  if (PerformanceManager* performance = PerformanceManager::Instance()) performance->SetPerformance(bestPerformance);
}

void Modifiers::ToggleVibrate() {
  vibrate = !vibrate;
  Prefs::SetInt(kVibrate, vibrate ? 1 : 0);
  kv::set_active(vibrateToggle, vibrate);
  if (Manager* manager = Manager::Instance()) manager->vibrate = vibrate;
}
