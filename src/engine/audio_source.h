#pragma once

#include <memory>
#include <string_view>

#include "engine/audio_clip.h"
#include "engine/component.h"
#include "engine/mixer.h"

namespace kv {

// A sound source on an object: one clip played through the world's mixer
// with its own volume, pitch and loop. The setters change a playing voice at
// once; the fields alone take effect at the next play(). Disabling or
// destroying the source stops its sound.
class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  // Starts playing whenever the source becomes enabled.
  bool play_on_awake = false;

  // The clip of that name from the world's sound bank (null when none).
  void set_clip(std::string_view name);
  // Starts the clip from its first sample, stopping what this source played.
  void play();
  void stop();
  bool is_playing() const;
  void set_volume(float value);
  void set_pitch(float value);
  void set_loop(bool value);

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  Mixer* mixer() const;
  VoiceHandle voice_;
};

}  // namespace kv
