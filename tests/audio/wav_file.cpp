/*
 * Measures blocks of float samples and writes them as mono or multichannel 16-bit WAV files. The
 * two paths share nothing: measuring sees the samples as they are, beyond full scale included,
 * while writing clamps first. Clipping therefore has to be read from the measurement, not from the
 * file.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "engine/audio_clip.h"

namespace kv::test {

Levels measure(std::span<const float> samples) {
  Levels levels;
  // The size stands for "no sound yet", so a silent block reports an index one past its end.
  levels.first_sound = samples.size();
  double energy = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float magnitude = std::abs(samples[i]);
    levels.peak = std::max(levels.peak, magnitude);
    energy += static_cast<double>(samples[i]) * samples[i];
    if (magnitude > 1.0f) ++levels.clipped;
    if (magnitude > 0.001f && levels.first_sound == samples.size()) {
      levels.first_sound = i;
    }
  }
  // Without this check an empty block would divide 0 by 0 and give NaN.
  if (!samples.empty()) {
    levels.rms = static_cast<float>(std::sqrt(energy / samples.size()));
  }
  return levels;
}

float to_dbfs(float level) {
  return level > 0 ? 20.0f * std::log10(level) : -INFINITY;
}

namespace {

// Lowest byte first, as RIFF requires, whatever the byte order of the machine.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

}  // namespace

void write_wav(const std::filesystem::path& file, std::span<const float> samples,
               int channels) {
  std::ofstream out(file, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
  put(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, static_cast<std::uint32_t>(channels), 2);
  put(out, kAudioSampleRate, 4);
  put(out, static_cast<std::uint32_t>(kAudioSampleRate * channels * 2), 4);
  put(out, static_cast<std::uint32_t>(channels * 2), 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, data_bytes, 4);
  for (float sample : samples) {
    const auto value = static_cast<std::int16_t>(
        std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    put(out, static_cast<std::uint16_t>(value), 2);
  }
}

}  // namespace kv::test
