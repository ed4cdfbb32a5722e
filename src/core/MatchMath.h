#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/color.h"

// The small maths every match component shares: clamped linear
// interpolation applied once per frame, and Hermite smoothing.
namespace match {

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

template <glm::length_t N>
glm::vec<N, float> Lerp(const glm::vec<N, float>& a, const glm::vec<N, float>& b, float t) {
  return a + (b - a) * Clamp01(t);
}

// Hermite interpolation from `from` to `to`, t clamped to [0, 1].
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

// Colours compare equal within the tolerance a colour comparison usually has.
inline bool NearlyEqual(const kv::Color& a, const kv::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace match
