#pragma once

// The damage clock of a laser beam: a standing beam hurts in ticks, not on
// contact, and a versus beam is spent after a fixed number of ticks.
namespace korvane {

// What one frame of the clock asks of the beam.
enum class LaserStep {
  Off,   // damage is off or the beam is spent: the beam does nothing more
  Wait,  // no tick this frame
  Tick,  // one tick: the beam runs one collision scan
};

struct LaserTicks {
  static constexpr int kVersusTickCap = 6;

  float damageSpeed = 0.5f;    // seconds between ticks
  float damageCounter = 0.5f;  // seconds to the next tick
  bool canDamage = true;
  bool isVersus = false;
  int damageAmount = 0;        // ticks dealt so far

  bool Spent() const { return isVersus && damageAmount >= kVersusTickCap; }

  // Advances the clock by dt.
  LaserStep Step(float dt) {
    if (!canDamage) return LaserStep::Off;
    damageCounter -= dt;
    if (Spent()) return LaserStep::Off;
    if (damageCounter > 0.0f) return LaserStep::Wait;
    damageAmount += 1;
    damageCounter = damageSpeed;
    return LaserStep::Tick;
  }
};

}  // namespace korvane
