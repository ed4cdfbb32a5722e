/*
 * Plays one clip at a time through the world's mixer and keeps the voice handle, through which
 * later setter calls and stops reach the sound.
 */
#include "engine/audio_source.h"

#include "engine/audio_service.h"
#include "engine/world.h"

namespace kv {

Mixer* AudioSource::mixer() const { return &AudioService::Of(world()).mixer(); }

void AudioSource::set_clip(std::string_view name) { clip = AudioService::Of(world()).clip(name); }

void AudioSource::play() {
  Mixer* m = mixer();
  // Stopped before the clip is checked, so play() with a null clip still silences the source.
  m->stop(voice_);
  voice_ = {};
  if (!clip) return;
  PlayParams params;
  params.volume = volume;
  params.pitch = pitch;
  params.loop = loop;
  voice_ = m->play(clip, params);
}

void AudioSource::stop() {
  // Returning early also keeps a silent source from creating the audio service, which mixer() does
  // when the world has none.
  if (!voice_.valid()) return;
  mixer()->stop(voice_);
  voice_ = {};
}

// The handle outlives a voice that ended by itself, so the mixer has to be asked.
bool AudioSource::is_playing() const { return voice_.valid() && mixer()->is_playing(voice_); }

void AudioSource::set_volume(float value) {
  volume = value;
  if (voice_.valid()) mixer()->set_volume(voice_, value);
}

void AudioSource::set_pitch(float value) {
  pitch = value;
  if (voice_.valid()) mixer()->set_pitch(voice_, value);
}

void AudioSource::set_loop(bool value) {
  loop = value;
  if (voice_.valid()) mixer()->set_loop(voice_, value);
}

void AudioSource::on_enable() {
  if (play_on_awake && !is_playing()) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { stop(); }

}  // namespace kv
