#pragma once

// The damage clock of a laser beam: a standing beam hurts in ticks, not on
// contact, and a versus beam is spent after a fixed number of ticks.
namespace korvane {

struct LaserTicks {
    static constexpr int kVersusTickCap = 6;

    float damageSpeed = 0.5f;    // seconds between ticks
    float damageCounter = 0.5f;  // seconds to the next tick
    bool canDamage = true;
    bool isVersus = false;
    int damageAmount = 0;        // ticks dealt so far

    // Advances the clock by dt; true when this frame deals a tick (the
    // caller then runs one collision scan).
    bool Step(float dt) {
        if (!canDamage) return false;
        damageCounter -= dt;
        if (isVersus && damageAmount >= kVersusTickCap) return false;
        if (damageCounter > 0.0f) return false;
        damageAmount += 1;
        damageCounter = damageSpeed;
        return true;
    }
};

}  // namespace korvane
