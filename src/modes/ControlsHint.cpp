#include "modes/ControlsHint.h"

#include "core/Prefs.h"
#include "modes/BossFightManager.h"

void ControlsHint::update() {
  const BossFightManager* fight = bossFight.get();
  const bool started = fight != nullptr && fight->matchStarted;
  // A new player: no match played to its end and no first level seen through.
  if (started && !matchWasStarted_) {
    firstMatch_ = !Prefs::HasKey(kSeenKey) && Prefs::GetInt("bossFight_Plays") == 0;
    levelSeen_ = false;
  }
  matchWasStarted_ = started;
  // The first level is over once its fight has run and stopped (won: the
  // upgrade screen follows), or a later level runs.
  if (started && fight->levelStarted) levelSeen_ = true;
  const bool levelOver = started && ((levelSeen_ && !fight->levelStarted) || fight->currentLevel > 1);
  const bool firstLevel = started && !levelOver;
  if (firstMatch_ && levelOver) {
    Prefs::SetInt(kSeenKey, 1);
    firstMatch_ = false;
  }
  const bool show = firstMatch_ && firstLevel;
  if (kv::GameObject* o = red.get(); o != nullptr && o->active_self() != show) o->set_active(show);
  const bool showBlue = show && !fight->isSolo;
  if (kv::GameObject* o = blue.get(); o != nullptr && o->active_self() != showBlue) o->set_active(showBlue);
}
