#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio_clip.h"
#include "engine/mixer.h"
#include "engine/sound_bank.h"
#include "engine/world.h"

namespace kv {

// The sound of a world: its mixer, the bank of synthesized clips and the
// output that pulls from the mixer. Without an output (headless runs, tests)
// the service advances the mixer by each frame's real time at the end of the
// frame, so voices end as they would with a sound card; it computes no
// samples unless asked to keep the mixed output.
//
// Install in main():
//   std::string error = kv::AudioService::install(world, data_dir);
//   auto device = std::make_shared<kv::sdl::AudioDevice>(kv::AudioService::Of(world).mixer());
//   kv::AudioService::Of(world).set_output(device, [d = device.get()](double s) { d->update(s); });
class AudioService : public Service {
 public:
  explicit AudioService(SoundBank bank = {});
  ~AudioService() override;

  Mixer& mixer() { return *mixer_; }
  const SoundBank& bank() const { return bank_; }
  void set_bank(SoundBank bank) { bank_ = std::move(bank); }
  // The clip of that name, or null.
  std::shared_ptr<const AudioClip> clip(std::string_view name) const { return bank_.find(name); }

  // A one-shot straight on the mixer (sounds without a source of their own).
  VoiceHandle play(std::string_view clip_name, float volume = 1.0f, float pitch = 1.0f);

  // The output (an audio device) and its per-frame update, called with the
  // real seconds of the frame. The output is released before the mixer.
  void set_output(std::shared_ptr<void> output, std::function<void(double)> update);
  bool has_output() const { return output_ != nullptr; }

  void end_frame(World& world) override;

  // Without an output: mix for real and keep what the last frame mixed
  // (interleaved, mixer().channels() per frame), for tests that listen.
  void keep_headless_mix(bool keep) { keep_mix_ = keep; }
  const std::vector<float>& headless_mix() const { return mixed_; }

  // The world's audio; a world without one gets a silent mixer with an empty
  // bank on first use.
  static AudioService& Of(World& world);
  // Loads the bank from data_dir (data/music, data/sounds) and adds the
  // service to the world. Returns the content error, or an empty text.
  static std::string install(World& world, const std::filesystem::path& data_dir);

 private:
  std::unique_ptr<Mixer> mixer_;
  SoundBank bank_;
  std::shared_ptr<void> output_;
  std::function<void(double)> output_update_;
  std::vector<float> mixed_;
  double pending_frames_ = 0;
  bool keep_mix_ = false;
};

}  // namespace kv
