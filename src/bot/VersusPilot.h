#pragma once

#include "bot/ArenaPilot.h"

// The versus bot: starts a match on the arena screen with the real buttons,
// flies both ships (each hunts the other's lane and wanders off it now and
// then) and presses the four shoot buttons as their weapons reload; with a
// seed each hand fires a weapon of its own choice. The run ends at the
// winner's victory screen.
class VersusPilot : public ArenaPilot {
 protected:
  kv::Routine StartMode(kv::Input& input) override;
  void update() override;

 private:
  // With a seed: a random weapon for each hand of each ship, through the
  // entries of the weapon step.
  void PickWeapons(kv::Input& input);
  void LogWeapons();
  void Fly(bool isRed, float dt);

  float retarget_[2] = {0.0f, 0.0f};
  float offset_[2] = {0.0f, 0.0f};
};
