#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

// Every clip and the output device run at this rate, so the mixer never
// converts rates; pitch is the only resampling it does.
inline constexpr int kAudioSampleRate = 48000;

// A mono sound at kAudioSampleRate, samples nominally in [-1, 1].
struct AudioClip {
  std::string name;
  std::vector<float> samples;

  std::size_t frames() const { return samples.size(); }
  double seconds() const {
    return static_cast<double>(samples.size()) / kAudioSampleRate;
  }
};

}  // namespace kv
