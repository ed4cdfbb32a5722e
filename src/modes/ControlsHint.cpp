#include "modes/ControlsHint.h"

#include "modes/BossFightManager.h"
#include "shell/Prefs.h"

void ControlsHint::update() {
  const BossFightManager* fight = bossFight.get();
  const bool started = fight != nullptr && fight->matchStarted;
  // A new player: no match played to its end and no first level seen through.
  if (started && !matchWasStarted_)
    firstMatch_ = !Prefs::HasKey(kSeenKey) && Prefs::GetInt("bossFight_Plays") == 0;
  matchWasStarted_ = started;
  const bool firstLevel = started && fight->currentLevel == 1;
  if (firstMatch_ && fight != nullptr && fight->currentLevel > 1) {
    Prefs::SetInt(kSeenKey, 1);
    firstMatch_ = false;
  }
  const bool show = firstMatch_ && firstLevel;
  if (kv::GameObject* o = red.get(); o != nullptr && o->active_self() != show) o->set_active(show);
  const bool showBlue = show && !fight->isSolo;
  if (kv::GameObject* o = blue.get(); o != nullptr && o->active_self() != showBlue) o->set_active(showBlue);
}
