#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace kv {
class Input;
}
class Autoplay;

// What the arena's bots share: the way from the boss-fight screen to the
// arena screen as a player goes there, the movement buttons each holds for
// a ship, and the end of the run. A run ends at once with "locked" while
// the arena's lock keeps it shut.
class ArenaPilot : public kv::Component {
 public:
  // Game seconds after which the run ends whatever happens.
  float timeLimit = 600.0f;

 protected:
  void start() override;
  // On the arena screen: the mode's own buttons, until its match runs.
  virtual kv::Routine StartMode(kv::Input& input) = 0;
  // Holds a ship's movement button for `direction` (+1 towards the arena's
  // +x, -1 towards -x, 0 none).
  void Hold(bool isRed, int direction);
  // Ends the run with `result`, releasing both ships' buttons.
  void Finish(const char* result);

  Autoplay* autoplay_ = nullptr;
  // Set once the match runs: update() flies the ships from then on.
  bool flying_ = false;
  float endScreen_ = 0.0f;

 private:
  kv::Routine Run();

  int held_[2] = {0, 0};
};
