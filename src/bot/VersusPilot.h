#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace kv {
class Input;
}
class Autoplay;

// The versus bot: opens the arena through the bottom bar, starts a match
// with the real buttons, flies both ships (each hunts the other's lane and
// wanders off it now and then) and presses the four shoot buttons as their
// weapons reload; with a seed each hand fires a weapon of its own choice. The run ends at the winner's victory screen, or at once
// with "locked" while the arena is still locked.
class VersusPilot : public kv::Component {
 public:
  // Game seconds after which an undecided match ends the run.
  float timeLimit = 600.0f;

 protected:
  void start() override;
  void update() override;

 private:
  kv::Routine Run();
  // With a seed: a random weapon for each hand of each ship, through the
  // entries of the weapon step.
  void PickWeapons(kv::Input& input);
  void LogWeapons();
  void Fly(bool isRed, float dt);
  void Hold(bool isRed, int direction);
  void Finish(const char* result);

  Autoplay* autoplay_ = nullptr;
  bool flying_ = false;
  float endScreen_ = 0.0f;
  int held_[2] = {0, 0};
  float retarget_[2] = {0.0f, 0.0f};
  float offset_[2] = {0.0f, 0.0f};
};
