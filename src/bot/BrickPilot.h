#pragma once

#include "engine/component.h"
#include "engine/routine.h"

class Autoplay;
class Player;

// The brick breaker's bot: opens the arena through the bottom bar, starts
// the brick breaker with its button and flies both ships under their own
// balls, so each ball comes back to its ship. The run ends at the victory
// screen, with "defeat" once the countdown has run out, or at once with
// "locked" while the arena is still locked.
class BrickPilot : public kv::Component {
 public:
  // Game seconds after which the run ends whatever happens.
  float timeLimit = 600.0f;

 protected:
  void start() override;
  void update() override;

 private:
  kv::Routine Run();
  void Fly(Player& ship, float dt);
  void Hold(bool isRed, int direction);
  void Finish(const char* result);

  Autoplay* autoplay_ = nullptr;
  bool flying_ = false;
  float endScreen_ = 0.0f;
  int held_[2] = {0, 0};
  float offset_[2] = {0.0f, 0.0f};
  float retarget_[2] = {0.0f, 0.0f};
};
