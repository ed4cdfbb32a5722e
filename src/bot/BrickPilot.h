#pragma once

#include "bot/ArenaPilot.h"

class Player;

// The brick breaker's bot: starts the brick breaker with its button on the
// arena screen and flies both ships under their own balls, so each ball
// comes back to its ship. The run ends at the victory screen, or with
// "defeat" once the countdown has run out.
class BrickPilot : public ArenaPilot {
 protected:
  kv::Routine StartMode(kv::Input& input) override;
  void update() override;

 private:
  void Fly(Player& ship, float dt);

  float offset_[2] = {0.0f, 0.0f};
  float retarget_[2] = {0.0f, 0.0f};
};
