#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_singleton.h"
#include "engine/text.h"

class BossFightManager;

// Counts 3, 2, 1 on each player's side before play goes on, with the game
// held still meanwhile (global time scale 0), then returns the match's speed.
// Runs after the players' READY and after RESUME in the pause window.
class ResumeCountdown : public kv::SceneSingleton<ResumeCountdown> {
 public:
  kv::Ref<kv::Text> redDigits;   // hidden between counts
  kv::Ref<kv::Text> blueDigits;  // turned to Blue; unused in a solo fight
  int from = 3;
  float step = 1.0f;  // real seconds per number
  // The fight whose start is counted in.
  kv::Ref<BossFightManager> bossFight;

  // Holds the game and counts; `done` runs once play goes on. A new count
  // replaces a running one, whose `done` is dropped.
  void Run(std::function<void()> done = {});
  void Stop();
  bool Running() const { return running_; }
  // The number shown now, 0 while none is.
  int Shown() const { return shown_; }

 protected:
  void update() override;

 private:
  kv::Routine Count(std::function<void()> done);
  void Show(int n);

  kv::RoutineHandle count_;
  bool running_ = false;
  int shown_ = 0;
  bool matchWasStarted_ = false;
};
