/*
 * Takes the world's time scale through a dip and a recovery. StartSlowMotion arms state 0, in
 * which update eases the scale towards targetTimescale; close to it, state 1 takes over and eases
 * up to MatchSpeed, until StopIncreasing sets the exact speed and ends the effect. The music pitch
 * follows the scale on the way, and a pause holds both.
 */
#include "core/SlowMotion.h"

#include "core/GameModeManager.h"
#include "core/MatchHooks.h"
#include "core/MatchMath.h"

namespace {

bool OnlineOrDaily(kv::World& world) {
  GameModeManager* manager = GameModeManager::Instance();
  if (manager == nullptr) return false;
  const MatchHooks& hooks = MatchHooks::Of(world);
  GameMode* mode = manager->currentGameMode.get();
  return manager->IsOnline() || (mode != nullptr && mode == hooks.dailyBossMode.get());
}

}  // namespace

void SlowMotion::StartSlowMotion() {
  currentState = 0;
  isActive = true;
}

// Cuts the slowdown short: the next active update raises the scale from wherever it stands.
void SlowMotion::StopDecreasing() { currentState = 1; }

float SlowMotion::MatchSpeed() const {
  return OnlineOrDaily(world()) ? 1.0f : MatchHooks::Of(world()).gameTimescale;
}

void SlowMotion::SetPitch(float pitch) {
  const MatchHooks& hooks = MatchHooks::Of(world());
  if (hooks.setMusicPitch) hooks.setMusicPitch(pitch);
}

void SlowMotion::StopIncreasing() {
  kv::Time& time = world().time();
  const float gameTimescale = MatchHooks::Of(world()).gameTimescale;
  float pitch = 1.0f;
  if (OnlineOrDaily(world())) {
    time.time_scale = 1.0f;
  } else {
    time.time_scale = gameTimescale;
    // The resting pitch rises less than the speed: 1.5 gives 1.2 and 3 gives 1.5, while other
    // speeds keep 1.
    if (gameTimescale == 1.5f) pitch = 1.2f;
    else if (gameTimescale == 3.0f) pitch = 1.5f;
  }
  SetPitch(pitch);
  isActive = false;
  currentState = 0;
}

void SlowMotion::update() {
  kv::Time& time = world().time();
  const MatchHooks& hooks = MatchHooks::Of(world());
  if (isActive && !hooks.paused) {
    // Scaled time would shrink with the very scale that is being changed and drag the effect out.
    const float dt = time.unscaled_delta_time;
    if (currentState == 0) {
      // The lerp nears its target without landing on it, hence the margin below: with game speed 1
      // and target 0.4 the slowdown ends at 0.43.
      time.time_scale = match::Lerp(time.time_scale, targetTimescale, dt * transitionSpeedDecreasing);
      // NOTE: the limit uses the chosen game speed even where the match
      // recovers to 1 (online, daily boss).
      if (time.time_scale <= targetTimescale + (hooks.gameTimescale - targetTimescale) / 20.0f) currentState = 1;
      SetPitch(time.time_scale);
    } else {
      const float g = MatchSpeed();
      time.time_scale = match::Lerp(time.time_scale, g, dt * transitionSpeedIncreasing);
      SetPitch(time.time_scale);
      // At speed 3 the recovery ends at 2.91; StopIncreasing jumps the rest and replaces the pitch
      // just set with the resting one.
      if (time.time_scale >= g * 0.97f) StopIncreasing();
    }
  }
  currentTimescale = time.time_scale;
}
