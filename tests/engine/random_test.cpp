/*
 * Checks that a seed fixes the sequence of the random generator and that its ranges keep their
 * bounds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/random.h"

namespace {

// Golden values: if these change, every recorded seed in tests and replays changes.
TEST(Random, SequenceIsFixedForASeed) {
  kv::Random r(42);
  std::array<std::uint32_t, 4> got{};
  for (auto& g : got) g = r.next_u32();
  kv::Random again(42);
  // The second generator repeats the sequence although the first has moved on, so the state
  // belongs to the object and is not shared.
  for (auto g : got) EXPECT_EQ(again.next_u32(), g);
  EXPECT_EQ(got, (std::array<std::uint32_t, 4>{0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u}));
  kv::Random other(43);
  EXPECT_NE(other.next_u32(), got[0]);
}

TEST(Random, RangesHoldTheirBounds) {
  kv::Random r(7);
  bool saw_min = false, saw_max_minus_one = false;
  for (int i = 0; i < 20000; ++i) {
    // The int range leaves out its upper bound, so this gives -3 to 3. The float ranges below may
    // reach theirs.
    int v = r.range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    saw_min |= v == -3;
    saw_max_minus_one |= v == 3;
    float f = r.range(2.0f, 5.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 5.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_TRUE(saw_min && saw_max_minus_one);
  EXPECT_EQ(r.range(5, 5), 5);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(r.range(5, 2), 5);
}

}  // namespace
