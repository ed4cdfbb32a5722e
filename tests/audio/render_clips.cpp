// Renders every clip of the sound bank to a WAV file and prints its levels:
//   audio_render_clips [DATA_DIR [OUT_DIR]]
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/sound_bank.h"
#include "engine/synth.h"
#include "wav_file.h"

// Loads the whole sound bank under a timer, then measures each clip and writes it out under its
// own name. The timer stops before any folder or file is created, so the printed milliseconds
// cover loading alone. Any standard exception, from loading or from writing, ends the run with its
// message on stderr and exit code 2; files written before that stay on disk.
int main(int argc, char** argv) {
  const std::filesystem::path data = argc > 1 ? argv[1] : KORVANE_DATA_DIR;
  const std::filesystem::path out = argc > 2 ? argv[2] : "audio_clips";
  try {
    const auto begin = std::chrono::steady_clock::now();
    const kv::SoundBank bank = kv::SoundBank::load(data);
    const auto end = std::chrono::steady_clock::now();
    // Needed before the first write; an existing folder is accepted, and clips of the same name
    // are written again.
    std::filesystem::create_directories(out);
    std::printf("synthesized %zu clips (%.1f s of sound) in %.1f ms\n",
                bank.size(), static_cast<double>(bank.total_frames()) / kv::kAudioSampleRate,
                std::chrono::duration<double, std::milli>(end - begin).count());
    std::printf("%-22s %8s %9s %9s %8s\n", "clip", "seconds", "peak dB", "rms dB",
                "clipped");
    for (const std::string& name : bank.names()) {
      const auto clip = bank.find(name);
      const kv::test::Levels levels = kv::test::measure(clip->samples);
      std::printf("%-22s %8.2f %9.2f %9.2f %8zu\n", name.c_str(), clip->seconds(),
                  kv::test::to_dbfs(levels.peak), kv::test::to_dbfs(levels.rms),
                  levels.clipped);
      kv::test::write_wav(out / (name + ".wav"), clip->samples);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  return 0;
}
