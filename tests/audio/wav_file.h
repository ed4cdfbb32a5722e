#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace kv::test {

// Levels of a block of samples, to check loudness and headroom by number.
struct Levels {
  float peak = 0;            // largest magnitude
  float rms = 0;
  std::size_t clipped = 0;   // samples beyond full scale
  std::size_t first_sound = 0;  // first sample above -60 dBFS
};

Levels measure(std::span<const float> samples);
float to_dbfs(float level);

// Writes 16-bit PCM at 48 kHz; samples beyond full scale are clamped (and
// show up in measure() first).
void write_wav(const std::filesystem::path& file, std::span<const float> samples,
               int channels = 1);

}  // namespace kv::test
