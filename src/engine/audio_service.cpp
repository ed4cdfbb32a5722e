#include "engine/audio_service.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log.h"

namespace kv {

namespace {
// Frames mixed per step when no device pulls: about 10 ms, like a device buffer.
constexpr int kPumpChunkFrames = 512;
}  // namespace

AudioService::AudioService(SoundBank bank)
    : mixer_(std::make_unique<Mixer>(2)), bank_(std::move(bank)) {}

AudioService::~AudioService() {
  // NOTE: the device's callback reads the mixer; close it first.
  output_update_ = nullptr;
  output_.reset();
}

VoiceHandle AudioService::play(std::string_view clip_name, float volume, float pitch) {
  std::shared_ptr<const AudioClip> found = bank_.find(clip_name);
  if (!found) return {};
  PlayParams params;
  params.volume = volume;
  params.pitch = pitch;
  return mixer_->play(std::move(found), params);
}

void AudioService::set_output(std::shared_ptr<void> output, std::function<void(double)> update) {
  output_update_ = nullptr;
  output_ = std::move(output);
  if (output_) output_update_ = std::move(update);
}

void AudioService::end_frame(World& world) {
  const double seconds = world.time().unscaled_delta_time;
  if (output_update_) {
    output_update_(seconds);
    return;
  }
  // With nothing pulling, move the voices on in real time so they end.
  pending_frames_ += seconds * kAudioSampleRate;
  const int channels = mixer_->channels();
  mixed_.clear();
  while (pending_frames_ >= 1.0) {
    const int frames = static_cast<int>(std::min<double>(kPumpChunkFrames, std::floor(pending_frames_)));
    if (keep_mix_) {
      const std::size_t at = mixed_.size();
      mixed_.resize(at + static_cast<std::size_t>(frames * channels));
      mixer_->mix(mixed_.data() + at, frames);
    } else {
      mixer_->advance(frames);
    }
    pending_frames_ -= frames;
  }
}

AudioService& AudioService::Of(World& world) {
  if (auto* service = world.service<AudioService>()) return *service;
  return world.add_service(std::make_unique<AudioService>());
}

std::string AudioService::install(World& world, const std::filesystem::path& data_dir) {
  SoundBank bank;
  try {
    bank = SoundBank::load(data_dir);
  } catch (const std::exception& e) {
    return e.what();
  }
  if (auto* existing = world.service<AudioService>()) {
    existing->set_bank(std::move(bank));
    return {};
  }
  world.add_service(std::make_unique<AudioService>(std::move(bank)));
  return {};
}

}  // namespace kv
