/*
 * Eases the world's time scale down to targetTimescale and back up to the match speed, with the
 * music pitch following. StartSlowMotion begins the descent, update turns to the ascent near the
 * bottom, and StopIncreasing sets the exact final values and goes idle. StopDecreasing starts the
 * ascent early.
 */
#include "core/SlowMotion.h"

#include "core/GameModeManager.h"
#include "core/MatchMath.h"
#include "core/MatchOptions.h"
#include "core/SoundPlayer.h"

namespace {

bool IgnoresGameSpeed() {
  const GameMode* mode = GameModeManager::Current();
  return mode != nullptr && mode->IgnoresGameSpeed();
}

}  // namespace

void SlowMotion::StartSlowMotion() {
  currentState = 0;
  isActive = true;
}

void SlowMotion::StopDecreasing() { currentState = 1; }

float SlowMotion::MatchSpeed() const { return GameModeManager::MatchTimescale(world()); }

void SlowMotion::SetPitch(float pitch) {
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->SetMusicPitch(pitch);
}

void SlowMotion::StopIncreasing() {
  kv::Time& time = world().time();
  const float gameTimescale = MatchOptions::Of(world()).GameTimescale();
  float pitch = 1.0f;
  if (IgnoresGameSpeed()) {
    time.time_scale = 1.0f;
  } else {
    time.time_scale = gameTimescale;
    // Both speeds are exact in a float, so == is reliable; other speeds keep pitch 1.
    if (gameTimescale == 1.5f) pitch = 1.2f;
    else if (gameTimescale == 3.0f) pitch = 1.5f;
  }
  SetPitch(pitch);
  isActive = false;
  currentState = 0;
}

void SlowMotion::update() {
  kv::Time& time = world().time();
  const MatchOptions& options = MatchOptions::Of(world());
  if (isActive && !options.IsPaused()) {
    // Scaled time would shrink with time_scale and so slow the easing itself.
    const float dt = time.unscaled_delta_time;
    if (currentState == 0) {
      // Lerp only nears its target, so the descent ends a twentieth of the way short: with target
      // 0.4 that is 0.43 at game speed 1 and 0.53 at 3.
      time.time_scale = match::Lerp(time.time_scale, targetTimescale, dt * transitionSpeedDecreasing);
      // NOTE: the limit uses the chosen game speed even where the match
      // recovers to 1 (online, daily boss).
      if (time.time_scale <= targetTimescale + (options.GameTimescale() - targetTimescale) / 20.0f) currentState = 1;
      SetPitch(time.time_scale);
    } else {
      const float g = MatchSpeed();
      time.time_scale = match::Lerp(time.time_scale, g, dt * transitionSpeedIncreasing);
      SetPitch(time.time_scale);
      // The ascent stops short as well, at 2.91 for a match speed of 3; StopIncreasing then sets
      // the full speed.
      if (time.time_scale >= g * 0.97f) StopIncreasing();
    }
  }
  // Copied while idle or paused too, so the field also follows changes made elsewhere.
  currentTimescale = time.time_scale;
}
