#include <benchmark/benchmark.h>

#include <vector>

#include "engine/mixer.h"
#include "engine/sound_bank.h"

namespace {

const kv::SoundBank& bank() {
  static const kv::SoundBank instance = kv::SoundBank::load(KORVANE_DATA_DIR);
  return instance;
}

// 32 looping voices at assorted pitches into one 10 ms stereo buffer: the
// work of one audio callback in a busy fight.
void BM_Mix32Voices10ms(benchmark::State& state) {
  kv::Mixer mixer(2);
  const std::vector<std::string> names = bank().names();
  for (int i = 0; i < 32; ++i) {
    mixer.play(bank().find(names[static_cast<std::size_t>(i) % names.size()]),
               {.volume = 0.03f, .pitch = 0.6f + 0.05f * static_cast<float>(i), .loop = true});
  }
  constexpr int kFrames = kv::kAudioSampleRate / 100;
  std::vector<float> out(2 * kFrames);
  for (auto _ : state) {
    mixer.mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = mixer.playing_count();
  state.counters["buffer_ms"] = 10;
}
BENCHMARK(BM_Mix32Voices10ms);

// The same while every voice's pitch keeps moving, as in slow motion.
void BM_Mix32GlidingVoices10ms(benchmark::State& state) {
  kv::Mixer mixer(2);
  const std::vector<std::string> names = bank().names();
  std::vector<kv::VoiceHandle> voices;
  for (int i = 0; i < 32; ++i) {
    voices.push_back(mixer.play(bank().find(names[static_cast<std::size_t>(i) % names.size()]),
                                {.volume = 0.03f, .loop = true}));
  }
  constexpr int kFrames = kv::kAudioSampleRate / 100;
  std::vector<float> out(2 * kFrames);
  float pitch = 1;
  for (auto _ : state) {
    pitch = pitch > 2.5f ? 0.4f : pitch * 1.05f;
    for (const kv::VoiceHandle voice : voices) mixer.set_pitch(voice, pitch);
    mixer.mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = mixer.playing_count();
}
BENCHMARK(BM_Mix32GlidingVoices10ms);

// Everything the game synthesizes at start, on 1 thread and on all of them.
void BM_SynthesizeBank(benchmark::State& state) {
  std::size_t frames = 0;
  for (auto _ : state) {
    const kv::SoundBank loaded = kv::SoundBank::load(KORVANE_DATA_DIR, static_cast<unsigned>(state.range(0)));
    frames = loaded.total_frames();
    benchmark::DoNotOptimize(frames);
  }
  state.counters["seconds_of_sound"] = static_cast<double>(frames) / kv::kAudioSampleRate;
}
BENCHMARK(BM_SynthesizeBank)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
