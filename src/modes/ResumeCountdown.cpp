/*
 * A count holds the time scale at 0, shows each number for one step of real time, then restores
 * the match's speed and calls the callback. It starts either from Run or from update, which
 * watches the fight.
 */
#include "modes/ResumeCountdown.h"

#include <string>

#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"

void ResumeCountdown::Run(std::function<void()> done) {
  Stop();
  running_ = true;
  world().time().time_scale = 0.0f;
  count_ = start_routine(Count(std::move(done)));
}

void ResumeCountdown::Stop() {
  if (count_) stop_routine(count_);
  count_ = {};
  running_ = false;
  Show(0);
}

void ResumeCountdown::update() {
  // The fight starts when the players are ready: count it in.
  const BossFightManager* fight = bossFight.get();
  const bool started = fight != nullptr && fight->matchStarted;
  // Only the change from not started to started begins a count, not every frame of the fight.
  if (started && !matchWasStarted_) Run();
  matchWasStarted_ = started;
}

kv::Routine ResumeCountdown::Count(std::function<void()> done) {
  for (int n = from; n >= 1; --n) {
    Show(n);
    co_await kv::wait_realtime(step);
  }
  Show(0);
  running_ = false;
  // The handle is cleared before the callback, so a callback that calls Run does not stop the
  // routine it is running in.
  count_ = {};
  world().time().time_scale = GameModeManager::MatchTimescale(world());
  if (done) done();
}

void ResumeCountdown::Show(int n) {
  shown_ = n;
  const BossFightManager* fight = bossFight.get();
  const bool solo = fight != nullptr && fight->isSolo;
  for (kv::Text* t : {redDigits.get(), blueDigits.get()}) {
    if (t == nullptr) continue;
    const bool on = n > 0 && !(solo && t == blueDigits.get());
    t->text = on ? std::to_string(n) : std::string();
    t->game_object().set_active(on);
  }
}
