#include "engine/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio_clip.h"
#include "engine/log.h"
#include "engine/mixer.h"

namespace kv::sdl {

namespace {

void pull(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  const int frames =
      bytes / static_cast<int>(sizeof(float) * static_cast<std::size_t>(mixer->channels()));
  mixer->mix(reinterpret_cast<float*>(stream), frames);
}

// NOTE: ALSA prints its own diagnostics straight to stderr when there is no
// sound card (eight lines for one failed open). Our log line already carries
// SDL's reason, so stderr is muted for the short time the device opens.
class QuietStderr {
 public:
  QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
#endif
  }
  ~QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer, int buffer_frames)
    : mixer_(mixer), buffer_frames_(std::clamp(buffer_frames, 64, 8192)) {
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(mixer.channels());
  want.samples = static_cast<Uint16>(buffer_frames_);
  want.callback = pull;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  std::string failure;
  {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else {
      subsystem_ = true;
      // No changes allowed: SDL converts if the hardware differs, so the
      // mixer always sees 48 kHz float in its own channel count.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (device_ == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        failure = std::string("cannot open the ") + (driver ? driver : "default") +
                  " output: " + SDL_GetError();
      }
    }
  }
  if (device_ != 0) {
    if (const char* driver = SDL_GetCurrentAudioDriver()) driver_ = driver;
    buffer_frames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
  } else {
    log_warn("Audio off: {}", failure);
  }
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::update(double seconds) {
  if (device_ != 0) {
    mixer_.flush();
    return;
  }
  // A long stall counts as one second, so the catch-up stays cheap.
  pending_frames_ += std::clamp(seconds, 0.0, 1.0) * kAudioSampleRate;
  while (pending_frames_ >= 1) {
    const int frames = std::min(buffer_frames_, static_cast<int>(pending_frames_));
    mixer_.advance(frames);
    pending_frames_ -= frames;
  }
}

}  // namespace kv::sdl
