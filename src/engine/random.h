#pragma once

#include <cstdint>

namespace kv {

// The world's random generator: PCG32 (XSH RR) with our own range mapping, so
// one seed gives one sequence on every machine and compiler.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x4b6f7276616e65ull) { set_seed(seed); }

  void set_seed(std::uint64_t seed);
  std::uint32_t next_u32();

  // Integer in [min, max); returns min when max <= min.
  int range(int min, int max);
  // Float in [min, max] (both ends reachable).
  float range(float min, float max);
  // Float in [0, 1].
  float value();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace kv
