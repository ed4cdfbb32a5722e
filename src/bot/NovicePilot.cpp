#include "bot/NovicePilot.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace {

constexpr float kLaneLimit = 390.0f;
constexpr float kSpotStep = 20.0f;
constexpr float kThinkStep = 0.05f;
// A new player gives a shot a wide berth, wider than its own misjudgement.
constexpr float kMargin = 40.0f;
// How much of a newly seen displacement the velocity guess takes on: the
// eye smooths, so a curving shot is followed a little late.
constexpr float kGuessRate = 0.4f;

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// How far short of a spot a player lets go of the button at this speed.
float Coast(float velocity, float topSpeed) { return 8.0f + std::abs(velocity) * topSpeed * 0.18f; }

}  // namespace

NovicePilot::NovicePilot(std::uint64_t seed) : reactions_(seed ^ 0x72656163ull), hands_(seed) {}

void NovicePilot::See(double now, const ShipFeel& ship, std::span<const Sighting> shots) {
  ++frame_;
  const glm::vec2 eye{ship.x, ship.laneY};
  for (const Sighting& s : shots) {
    // Measured to the nearest edge: a band across the lane is seen where it
    // crosses it.
    const glm::vec2 d = glm::max(glm::abs(s.position - eye) - s.half, glm::vec2(0.0f));
    if (d.x * d.x + d.y * d.y > sight * sight) continue;
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.id == s.id; });
    if (it == tracks_.end()) {
      Track t;
      t.id = s.id;
      t.knownAt = now + reactions_.range(reactionMin, reactionMax);
      t.lastAt = now;
      t.position = s.position;
      t.half = s.half;
      t.still = s.still;
      t.frame = frame_;
      tracks_.push_back(t);
      continue;
    }
    Track& t = *it;
    const float dt = static_cast<float>(now - t.lastAt);
    if (dt > 0.0f && !t.still) {
      const glm::vec2 seen = (s.position - t.position) / dt;
      t.velocity = t.hasVelocity ? t.velocity + (seen - t.velocity) * kGuessRate : seen;
      t.hasVelocity = true;
    }
    t.lastAt = now;
    t.position = s.position;
    t.half = s.half;
    t.frame = frame_;
  }
  // Out of sight is out of mind: a shot that comes back is noticed anew.
  std::erase_if(tracks_, [this](const Track& t) { return t.frame != frame_; });
  known_ = static_cast<std::size_t>(
      std::count_if(tracks_.begin(), tracks_.end(), [now](const Track& t) { return now >= t.knownAt; }));
}

float NovicePilot::Danger(const ShipFeel& ship, float target) const {
  // The ship's way towards the spot as a held button drives it, against
  // each known shot carried along its guessed velocity.
  const int steps = static_cast<int>(lookAhead / kThinkStep);
  const float k = kThinkStep * ship.acceleration;
  const float fast = std::min(1.0f, k), slow = std::min(1.0f, k * ship.deceleration);
  float x = ship.x, v = ship.velocity, danger = 0.0f;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) * kThinkStep;
    for (const Track& s : tracks_) {
      if (now_ < s.knownAt) continue;  // not reacted to yet
      const glm::vec2 p = s.still ? s.position : s.position + s.velocity * t;
      if (std::abs(p.y - ship.laneY) >= ship.half.y + s.half.y) continue;
      const float gap = std::abs(p.x - x) - ship.half.x - s.half.x;
      if (gap < 0.0f) danger += 1.0f / (t + 0.3f);
      else if (gap < kMargin) danger += 0.5f / (t + 0.3f);
    }
    const float towards = target - x;
    const float stop = Coast(v, ship.topSpeed);
    const float want = std::abs(towards) < stop ? 0.0f : Sign(towards);
    v = want == 0.0f ? v - v * slow : v + (want - v) * fast;
    x += v * ship.topSpeed * kThinkStep;
  }
  return danger;
}

void NovicePilot::Decide(double now, const ShipFeel& ship, float bossX, std::span<const glm::vec2> lives) {
  decidedAt_ = now;
  float best = ship.x, bestCost = 1e30f;
  for (float c = -kLaneLimit; c <= kLaneLimit + 0.1f; c += kSpotStep) {
    float bonus = 0.0f;
    for (const glm::vec2& life : lives)
      if (std::abs(c - life.x) < 50.0f && life.y < 3.0f) bonus += 40.0f / (life.y + 0.5f);
    // Under the boss to hit it, not too far to go, away from the walls; and
    // a player's judgement of near-equal spots is a toss-up.
    const float cost = Danger(ship, c) * 1000.0f - bonus + std::max(0.0f, std::abs(c - bossX) - 60.0f) * 0.3f +
                       std::abs(c - ship.x) * 0.02f + std::max(0.0f, std::abs(c) - 320.0f) * 0.3f +
                       hands_.range(0.0f, 6.0f);
    if (cost < bestCost) {
      bestCost = cost;
      best = c;
    }
  }
  if (std::abs(best - ship.x) < kSpotStep) {
    phase_ = Phase::Pausing;
    direction_ = 0;
    phaseEnd_ = now + hands_.range(0.2f, 0.5f);
    return;
  }
  phase_ = Phase::Moving;
  target_ = best;
  direction_ = best > ship.x ? 1 : -1;
  overshoot_ = hands_.range(0.0f, 30.0f);
  phaseEnd_ = now + 1.5;
}

int NovicePilot::Steer(double now, const ShipFeel& ship, float bossX, std::span<const Sighting> shots,
                       std::span<const glm::vec2> lives) {
  now_ = now;
  See(now, ship, shots);
  // A shot it has just reacted to may spoil what it is doing: it looks again
  // at once, unless it has only just made up its mind.
  bool alarmed = false;
  for (Track& t : tracks_)
    if (now >= t.knownAt && !t.acted) alarmed = true;
  if (alarmed && now - decidedAt_ >= 0.1) {
    const float plan = phase_ == Phase::Moving ? target_ : ship.x;
    if (Danger(ship, plan) > 0.05f) phase_ = Phase::Looking;
    for (Track& t : tracks_)
      if (now >= t.knownAt) t.acted = true;
  }
  if (phase_ == Phase::Moving) {
    // It lets go where it judges the ship will coast to the spot, give or
    // take its misjudgement.
    const bool past = static_cast<float>(direction_) * (target_ - ship.x) <= Coast(ship.velocity, ship.topSpeed) - overshoot_;
    const bool atWall = std::abs(ship.x) >= kLaneLimit && Sign(ship.x) == static_cast<float>(direction_);
    if (past || atWall || now >= phaseEnd_) {
      phase_ = Phase::Pausing;
      direction_ = 0;
      phaseEnd_ = now + hands_.range(0.12f, 0.35f);
    }
  } else if (phase_ == Phase::Pausing && now >= phaseEnd_) {
    phase_ = Phase::Looking;
  }
  if (phase_ == Phase::Looking) Decide(now, ship, bossX, lives);
  return direction_;
}
