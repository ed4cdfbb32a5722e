// The novice's eyes and hands against shots made up for the purpose: what
// it notices, when it acts, and that a seed repeats it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bot/NovicePilot.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// A new player's eyes and reflexes: shots within this distance of the ship
// are noticed, ignored for the first part of a second and then acted on.
constexpr float kSight = 550.0f;
constexpr double kIgnoredFor = 0.2;
constexpr double kReactedBy = 0.35;

// Red's ship under the novice's thumb, moved as the game moves a ship.
struct Flight {
  NovicePilot pilot;
  ShipFeel ship;
  std::vector<int> held;  // the direction of every frame

  explicit Flight(std::uint64_t seed) : pilot(seed) {}
  void Frame(double now, std::span<const Sighting> shots) {
    const int d = pilot.Steer(now, ship, 0.0f, shots);
    held.push_back(d);
    const float k = kDt * ship.acceleration;
    ship.velocity += d == 0 ? -ship.velocity * std::min(1.0f, k * ship.deceleration)
                            : (static_cast<float>(d) - ship.velocity) * std::min(1.0f, k);
    ship.x += ship.velocity * ship.topSpeed * kDt;
  }
  bool Touches(const Sighting& s) const {
    return std::abs(s.position.x - ship.x) < ship.half.x + s.half.x &&
           std::abs(s.position.y - ship.laneY) < ship.half.y + s.half.y;
  }
};

// A novice and a blind twin of the same seed settle for a second; then one
// shot falls from `height` above the lane, which only the novice is shown,
// aimed where a rehearsal of the twin says the ship will be when it arrives.
struct Dodge {
  float height;
  float speed;
};

class NoviceReaction : public ::testing::TestWithParam<Dodge> {};

TEST_P(NoviceReaction, IgnoresAShotUntilItIsNearAndReactedToThenDodgesIt) {
  const Dodge c = GetParam();
  const int arrival = 60 + static_cast<int>(c.height / c.speed / kDt);
  Flight rehearsal(42);
  for (int i = 0; i <= arrival; ++i) rehearsal.Frame(i * kDt, {});
  Flight novice(42), twin(42);
  double now = 0.0;
  for (int i = 0; i < 60; ++i, now += kDt) {
    novice.Frame(now, {});
    twin.Frame(now, {});
  }
  ASSERT_EQ(novice.ship.x, twin.ship.x);
  Sighting shot{7, {rehearsal.ship.x, novice.ship.laneY + c.height}, {12.0f, 12.0f}, false};
  const double shown = now;
  double noticed = -1.0;
  bool novicesHit = false, twinsHit = false;
  while (shot.position.y > novice.ship.laneY - 100.0f) {
    // From the ship to the shot's nearest edge.
    const float dx = std::max(0.0f, std::abs(shot.position.x - novice.ship.x) - shot.half.x);
    const float dy = std::max(0.0f, std::abs(shot.position.y - novice.ship.laneY) - shot.half.y);
    if (noticed < 0.0 && std::hypot(dx, dy) <= kSight) noticed = now;
    novice.Frame(now, {&shot, 1});
    twin.Frame(now, {});
    const bool reacting = noticed >= 0.0 && now - noticed >= kIgnoredFor;
    if (!reacting) {
      ASSERT_EQ(novice.held.back(), twin.held.back()) << "acted on the shot " << now - shown << " s after it appeared";
      ASSERT_EQ(novice.pilot.Known(), 0u);
    } else if (now - noticed >= kReactedBy) {
      ASSERT_EQ(novice.pilot.Known(), 1u);
    }
    novicesHit = novicesHit || novice.Touches(shot);
    twinsHit = twinsHit || twin.Touches(shot);
    shot.position.y -= c.speed * kDt;
    now += kDt;
  }
  EXPECT_GE(noticed, shown);
  EXPECT_TRUE(twinsHit) << "the shot was aimed at the ship";
  EXPECT_FALSE(novicesHit);
}

// Near: noticed at once. Far: seen on the screen long before it comes
// within sight, and only then reacted to.
INSTANTIATE_TEST_SUITE_P(Shots, NoviceReaction,
                         ::testing::Values(Dodge{450.0f, 380.0f}, Dodge{1100.0f, 420.0f}),
                         [](const ::testing::TestParamInfo<Dodge>& info) {
                           return info.param.height < 550.0f ? std::string("Near") : std::string("Far");
                         });

// A warning band dropped down the whole arena centres far from the ship but
// crosses its lane: it is seen there, and left before it goes off a second later.
TEST(NovicePilot, LeavesABandAcrossItsLaneWhoseMiddleIsFarAway) {
  Flight f(9), twin(9);
  for (int i = 0; i < 60; ++i) twin.Frame(i * kDt, {});
  // Where the ship would be had it not seen the band.
  const Sighting band{3, {twin.ship.x, f.ship.laneY + 800.0f}, {55.0f, 850.0f}, true};
  ASSERT_TRUE(twin.Touches(band));
  for (int i = 0; i < 60; ++i) f.Frame(i * kDt, {&band, 1});
  EXPECT_FALSE(f.Touches(band)) << "still in the band at x " << f.ship.x;
}

TEST(NovicePilot, TheSameSeedFliesTheSameWayThroughAVolley) {
  auto fly = [](std::uint64_t seed) {
    Flight f(seed);
    std::vector<Sighting> shots;
    double now = 0.0;
    for (int i = 0; i < 600; ++i, now += kDt) {
      // A fan of shots every half second from above the lane's middle.
      if (i % 30 == 0)
        for (int k = -2; k <= 2; ++k)
          shots.push_back({static_cast<std::uint64_t>(i * 10 + k + 2), {0.0f, 0.0f}, {12.0f, 12.0f}, false});
      for (Sighting& s : shots) {
        const float spread = static_cast<float>(static_cast<int>(s.id % 10) - 2) * 90.0f;
        s.position += glm::vec2(spread, -420.0f) * kDt;
      }
      std::erase_if(shots, [](const Sighting& s) { return s.position.y < -1150.0f; });
      f.Frame(now, shots);
    }
    return f.held;
  };
  const std::vector<int> a = fly(5);
  EXPECT_EQ(a, fly(5));
  EXPECT_NE(a, fly(6));
  EXPECT_NE(std::count(a.begin(), a.end(), 0), static_cast<long>(a.size())) << "it moved";
}

}  // namespace
