#include "engine/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>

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

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer, int buffer_frames)
    : mixer_(mixer), buffer_frames_(std::clamp(buffer_frames, 64, 8192)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_warn("Audio off: {}", SDL_GetError());
  } else {
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(mixer.channels());
    want.samples = static_cast<Uint16>(buffer_frames_);
    want.callback = pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware differs, so the mixer
    // always sees 48 kHz float in its own channel count.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      const char* driver = SDL_GetCurrentAudioDriver();
      log_warn("Audio off: cannot open the {} output: {}", driver ? driver : "default",
               SDL_GetError());
    } else {
      if (const char* driver = SDL_GetCurrentAudioDriver()) driver_ = driver;
      buffer_frames_ = have.samples;
      SDL_PauseAudioDevice(device_, 0);
    }
  }
  if (device_ == 0) {
    scratch_.resize(static_cast<std::size_t>(buffer_frames_) *
                    static_cast<std::size_t>(mixer.channels()));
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
    mixer_.mix(scratch_.data(), frames);
    pending_frames_ -= frames;
  }
}

}  // namespace kv::sdl
