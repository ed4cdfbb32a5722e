#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {
class Mixer;
}

namespace kv::sdl {

// The default audio output at 48 kHz float, pulling samples from a Mixer on
// SDL's audio thread. When no device can be opened (no sound card, or SDL
// refuses the driver) it logs one line and the game runs silent; update()
// then advances the mixer by real time, so voices still end and looks at
// is_playing() read the same as with sound.
//
// NOTE: destroy the device before its mixer; closing waits for the audio
// thread to leave the callback.
class AudioDevice {
 public:
  // ~10.7 ms per buffer at 48 kHz: low latency for hits without underruns.
  static constexpr int kDefaultBufferFrames = 512;

  explicit AudioDevice(Mixer& mixer, int buffer_frames = kDefaultBufferFrames);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool is_open() const { return device_ != 0; }
  // The SDL driver in use ("pulseaudio", "alsa", "dummy"); empty when closed.
  const std::string& driver() const { return driver_; }
  int buffer_frames() const { return buffer_frames_; }

  // Game thread, once per frame, with the real seconds since the last call.
  void update(double seconds);

 private:
  Mixer& mixer_;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  int buffer_frames_;
  std::string driver_;
  double pending_frames_ = 0;
};

}  // namespace kv::sdl
