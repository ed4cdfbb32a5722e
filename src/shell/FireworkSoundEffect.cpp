/*
 * Takes the first rise in particle count after a fall as a burst, so one that grows over several
 * frames sounds once.
 */
#include "shell/FireworkSoundEffect.h"

#include "engine/world.h"

void FireworkSoundEffect::update() {
  const kv::ParticleEmitter* emitter = particles.get();
  if (emitter == nullptr) return;
  const int count = emitter->particle_count();
  // Counts of 30, 50, 40, 60 give two bursts: at 30, because `falling_` starts true, and at 60.
  if (count > last_ && falling_) {
    falling_ = false;
    ++bursts_;
    if (kv::AudioSource* s = sound.get()) {
      s->set_pitch(world().random().range(minPitch, maxPitch));
      s->play();
    }
  } else if (count < last_) {
    falling_ = true;
  }
  last_ = count;
}
