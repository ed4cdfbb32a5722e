#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/particle_emitter.h"
#include "engine/ref.h"

// Plays its sound at a random pitch each time its fireworks burst: when the
// particle count rises again after having fallen.
class FireworkSoundEffect : public kv::Component {
 public:
  kv::Ref<kv::ParticleEmitter> particles;
  kv::Ref<kv::AudioSource> sound;
  float minPitch = 0.8f;
  float maxPitch = 1.4f;

  int Bursts() const { return bursts_; }

 protected:
  void update() override;

 private:
  int last_ = 0;
  bool falling_ = true;
  int bursts_ = 0;
};
