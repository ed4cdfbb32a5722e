// Two players are not harder than one: in a two-player game each boss's
// patterns put no more shots into either ship's lane than the same boss puts
// into Red's lane alone. A copy made for Blue that curls into Red's lane, or
// a full turn of shots copied once more, breaks it.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "boss_test_support.h"
#include "bosses/Boss9.h"
#include "bosses/BossMovement.h"

namespace {

using namespace boss_test;

// Where a ship can be hit: its edge of the arena, between the walls.
constexpr float kLaneY = 600.0f;
constexpr float kLaneHalfWidth = 430.0f;

struct LaneShots {
  int red = 0;
  int blue = 0;
};

// The boss stands at `bossX` and fires its own cycle for `seconds`; every
// shot that enters a lane is counted once for that lane.
LaneShots Fire(int level, bool daily, bool solo, float bossX, float seconds) {
  Match m;
  UseGameBosses(m);
  m.mode->solo = solo;
  m.Step();
  if (daily) {
    m.roster->SpawnBossDaily(m.roster->DailyIndex(level));
  } else {
    m.roster->SpawnBoss(level);
  }
  m.Step();
  std::vector<Boss*> bosses;
  for (auto& ref : m.roster->currentBosses) bosses.push_back(ref.get());
  if (Boss9* nine = bosses.front()->get_component<Boss9>()) {
    bosses.push_back(nine->companion1.get());
    bosses.push_back(nine->companion2.get());
  }
  for (Boss* boss : bosses) {
    if (boss->isCompanion) continue;
    const glm::vec3 p = boss->transform().local_position();
    boss->transform().set_local_position({p.x + bossX, p.y, p.z});
  }
  for (Boss* boss : bosses)
    if (BossMovement* movement = boss->bossMovement.get()) movement->forceStop = true;
  m.roster->AllowShoot(true);

  std::set<std::pair<const Boss*, int>> red, blue;
  for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
    m.Step();
    for (Projectile* shot : m.ShotList()) {
      if (shot->projectileOwner != ProjectileOwner::Boss) continue;
      const glm::vec3 at = shot->transform().position();
      if (std::abs(at.x) > kLaneHalfWidth) continue;
      const auto key = std::make_pair(shot->myBoss.get(), shot->id);
      if (at.y <= -kLaneY) red.insert(key);
      if (at.y >= kLaneY) blue.insert(key);
    }
  }
  return {static_cast<int>(red.size()), static_cast<int>(blue.size())};
}

struct Choice {
  int level;
  bool daily;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << (c.daily ? "daily day " : "level ") << c.level; }

class LaneFairness : public ::testing::TestWithParam<Choice> {};

TEST_P(LaneFairness, TwoPlayersFaceNoMoreShotsPerLaneThanOne) {
  const Choice c = GetParam();
  for (float bossX : {-250.0f, 0.0f, 250.0f}) {
    const LaneShots alone = Fire(c.level, c.daily, true, bossX, 30.0f);
    const LaneShots two = Fire(c.level, c.daily, false, bossX, 30.0f);
    EXPECT_GT(alone.red, 0) << "the boss at x " << bossX << " reaches Red";
    // Random rain draws differently in the two runs: a little slack.
    const int limit = alone.red + alone.red / 5 + 3;
    EXPECT_LE(two.red, limit) << "Red's lane, boss at x " << bossX << ": alone " << alone.red;
    // Blue's lane is Red's turned half a turn: the same slack, mirrored.
    const LaneShots mirrored = Fire(c.level, c.daily, true, -bossX, 30.0f);
    EXPECT_LE(two.blue, mirrored.red + mirrored.red / 5 + 3) << "Blue's lane, boss at x " << bossX;
  }
}

INSTANTIATE_TEST_SUITE_P(Roster, LaneFairness,
                         ::testing::Values(Choice{1, false}, Choice{2, false}, Choice{3, false}, Choice{4, false},
                                           Choice{5, false}, Choice{6, false}, Choice{7, false}, Choice{8, false},
                                           Choice{9, false}, Choice{10, false}, Choice{1, true}, Choice{2, true}),
                         [](const ::testing::TestParamInfo<Choice>& info) {
                           return std::string(info.param.daily ? "Daily" : "Level") + std::to_string(info.param.level);
                         });

}  // namespace
