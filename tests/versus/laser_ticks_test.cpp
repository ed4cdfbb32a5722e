// The laser's damage clock: first tick after half a second, one tick per
// half second after that, no ticks while damage is off, and a versus beam
// spent after six ticks.
#include <gtest/gtest.h>

#include "weapons/LaserTicks.h"

namespace {

struct Case {
  const char* name;
  bool isVersus;
  bool canDamage;
  float seconds;
  int expectedTicks;
};

// Frames of 1/16 s keep the clock exact in binary floats.
int Advance(korvane::LaserTicks& beam, float seconds, float dt) {
  int ticks = 0;
  const int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames; ++i) ticks += beam.Step(dt) == korvane::LaserStep::Tick ? 1 : 0;
  return ticks;
}

TEST(LaserTicks, TicksAndTheVersusCap) {
  const Case cases[] = {
    {"before the first tick", false, true, 0.45f, 0},
    {"first tick at half a second", false, true, 0.55f, 1},
    {"one tick per half second", false, true, 2.05f, 4},
    {"boss beam is never spent", false, true, 10.05f, 20},
    {"versus beam below its cap", true, true, 2.55f, 5},
    {"versus beam stops at six", true, true, 10.05f, 6},
    {"no ticks while damage is off", true, false, 5.0f, 0},
  };
  for (const Case& c : cases) {
    korvane::LaserTicks beam;
    beam.isVersus = c.isVersus;
    beam.canDamage = c.canDamage;
    EXPECT_EQ(Advance(beam, c.seconds, 0.0625f), c.expectedTicks) << c.name;
    EXPECT_EQ(beam.damageAmount, c.expectedTicks) << c.name;
  }
}

TEST(LaserTicks, DamageSwitchedOnLaterStartsTheClockThen) {
  korvane::LaserTicks beam;
  beam.isVersus = true;
  beam.canDamage = false;
  EXPECT_EQ(Advance(beam, 1.0f, 0.0625f), 0);
  beam.canDamage = true;
  EXPECT_EQ(Advance(beam, 0.45f, 0.0625f), 0);
  EXPECT_EQ(Advance(beam, 0.1f, 0.0625f), 1);
}

}  // namespace
