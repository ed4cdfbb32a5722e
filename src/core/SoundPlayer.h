#pragma once

#include <string_view>

#include "core/Services.h"

// The match music and the one-shot sounds, answered by the music manager.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  virtual void StartMusic() = 0;
  virtual void EndMusic() = 0;
  virtual void StopMusic() = 0;
  // Pitch of the music and of its explosion sound (game speed, slow motion).
  virtual void SetMusicPitch(float pitch) = 0;
  // A one-shot by clip name ("sfx_player_hit"). A clip with a shared source
  // of the scene plays that source as the scene tuned it (its game-speed
  // pitch); any other clip plays on the mixer with this volume and pitch.
  virtual void PlaySound(std::string_view clip, float volume = 1.0f, float pitch = 1.0f) = 0;

  static SoundPlayer* In(const kv::World& world) { return Services::Find<SoundPlayer>(world); }
};
