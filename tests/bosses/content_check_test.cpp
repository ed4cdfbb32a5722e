/*
 * Plays a boss from spawn to death and checks that it fires, dies and cleans up after itself. The
 * object count taken before the spawn is compared with the count after the last explosions, and
 * stderr is captured over the same stretch. In between, each weapon variant is forced once, then
 * the bosses run their own cycle, then one large hit ends each of them. The choices at the bottom
 * run this over campaign levels, daily days and a sample of random levels.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "boss_test_support.h"
#include "bosses/Boss9.h"

namespace {

using namespace boss_test;

enum class Kind { Campaign, Daily, Random };
// n is a level for Campaign and Random but a day of the month for Daily, which DailyIndex turns
// into a roster index.
struct Choice {
  Kind kind;
  int n;
};

void PrintTo(const Choice& c, std::ostream* os) {
  *os << (c.kind == Kind::Campaign ? "level " : c.kind == Kind::Daily ? "daily day " : "random level ") << c.n;
}

// Becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores
// and wants no duplicates: {Daily, 2} gives "Daily2". PrintTo is free to use spaces.
std::string Name(const ::testing::TestParamInfo<Choice>& info) {
  const char* k = info.param.kind == Kind::Campaign ? "Level" : info.param.kind == Kind::Daily ? "Daily" : "Random";
  return k + std::to_string(info.param.n);
}

class EveryBoss : public ::testing::TestWithParam<Choice> {};

// Each boss fires every variant, then its own cycle for 30 game seconds,
// two players, in a headless match; it then dies, and the scene must be
// back to what it was, with nothing written to stderr.
TEST_P(EveryBoss, FiresAllVariantsWithoutErrorOrLeak) {
  const Choice c = GetParam();
  Match m;
  UseGameBosses(m);
  m.mode->bossHealthModifier = 1.8f;
  m.Step();
  // Taken after the support objects exist and before the spawn, so the difference at the end is
  // due to the bosses alone.
  const std::size_t baseline = m.world.object_count();

  testing::internal::CaptureStderr();
  if (c.kind == Kind::Campaign) m.roster->SpawnBoss(c.n);
  if (c.kind == Kind::Daily) {
    m.roster->SpawnBossDaily(m.roster->DailyIndex(c.n));
  }
  if (c.kind == Kind::Random) m.roster->SpawnBossRandom(c.n);
  ASSERT_FALSE(m.roster->currentBosses.empty());
  m.Step();
  m.roster->AllowShoot(true);

  std::vector<Boss*> bosses;
  for (auto& ref : m.roster->currentBosses) bosses.push_back(ref.get());
  Boss9* nine = bosses.front()->get_component<Boss9>();
  if (nine != nullptr) {
    bosses.push_back(nine->companion1.get());
    bosses.push_back(nine->companion2.get());
  }
  // Every variant of every boss (companions included) runs once.
  for (Boss* boss : bosses) {
    for (std::size_t i = 0; i < boss->weapons.size(); ++i) {
      boss->StopShooting();
      boss->selectedWeapon = static_cast<int>(i);
      const int before = boss->currentProjectileID;
      BossWeapon* weapon = boss->weapons[i].bossWeapon.get();
      ASSERT_NE(weapon, nullptr);
      boss->StartShooting();
      bool ran = false;
      // Waits until the sequence has been seen running and has then stopped. The ran flag keeps
      // the preparation time before it from looking like the end, and a variant that does not
      // start gives up after 1200 frames.
      for (int f = 0; f < 60 * 20 && !(ran && !weapon->sequenceRunning); ++f) {
        m.Step();
        ran = ran || weapon->sequenceRunning;
      }
      EXPECT_TRUE(ran) << boss->game_object().name() << " variant " << i;
      // A variant with a sequence that opens with a special attack is excused from the shot count
      // below. front() needs a non-empty list, which the boss parser insists on.
      const bool special = std::any_of(weapon->shootingSequences.begin(), weapon->shootingSequences.end(),
                                       [](const ShootingSequence& s) { return s.projectiles.front().isSpecial; });
      if (!special) {
        EXPECT_GT(boss->currentProjectileID, before) << boss->game_object().name() << " variant " << i;
      }
    }
  }
  // The level-9 boss learns its two extra attacks as the companions fall.
  if (nine != nullptr) {
    const std::size_t variants = bosses.front()->weapons.size();
    nine->companion1->GetHit(PlayerShot(m, 1e6f));
    nine->companion2->GetHit(PlayerShot(m, 1e6f));
    EXPECT_EQ(bosses.front()->weapons.size(), variants + 2);
  }
  // The list still holds the companions felled above, so destroyed bosses are skipped.
  for (Boss* boss : bosses)
    if (boss != nullptr && !boss->IsDestroyed()) boss->StartShooting();
  m.Seconds(30.0f);
  EXPECT_GT(bosses.front()->currentProjectileID, 0);

  // Kill every boss; explosions, shots and special attacks then run out.
  const std::vector<kv::Ref<Boss>> alive = m.roster->currentBosses;
  for (const auto& ref : alive)
    if (Boss* b = ref.get()) b->GetHit(PlayerShot(m, 1e6f));
  // One defeat is expected even where the level has two bosses.
  EXPECT_EQ(m.mode->levelsDefeated, 1);
  m.Seconds(8.0f);
  // Equality catches both leftovers and the loss of something that was there before.
  EXPECT_EQ(m.world.object_count(), baseline);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(Roster, EveryBoss,
                         ::testing::Values(Choice{Kind::Campaign, 1}, Choice{Kind::Campaign, 2}, Choice{Kind::Campaign, 3},
                                           Choice{Kind::Campaign, 4}, Choice{Kind::Campaign, 5}, Choice{Kind::Campaign, 6},
                                           Choice{Kind::Campaign, 7}, Choice{Kind::Campaign, 8}, Choice{Kind::Campaign, 9},
                                           Choice{Kind::Campaign, 10}, Choice{Kind::Daily, 2}, Choice{Kind::Daily, 1},
                                           Choice{Kind::Random, 1}, Choice{Kind::Random, 10}, Choice{Kind::Random, 50},
                                           Choice{Kind::Random, 100}),
                         Name);

}  // namespace
