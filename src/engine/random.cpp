#include "engine/random.h"

namespace kv {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
}

void Random::set_seed(std::uint64_t seed) {
  // The stream is fixed; the seed picks the starting point, as PCG's reference does.
  state_ = 0;
  increment_ = (54u << 1u) | 1u;  // stream 54, as in the reference demo
  next_u32();
  state_ += seed;
  next_u32();
}

std::uint32_t Random::next_u32() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Multiply-shift maps 32 random bits onto the span without division.
  const std::uint64_t scaled = (static_cast<std::uint64_t>(next_u32()) * span) >> 32u;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float Random::value() {
  // 24 bits are exactly representable in a float; dividing by 2^24 - 1 reaches 1.
  return static_cast<float>(next_u32() >> 8u) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace kv
