/*
 * Fires boss weapons in a simulated match and checks the resulting shots: how many an entry
 * yields, where they start, how they turn and fly, and when a run begins and ends. Arm sets the
 * player count, builds the boss and steps the match before allowing shooting. The tests then start
 * the volley themselves with Shoot or spawn shots directly, and read the result back through the
 * match, at once or after simulated time has passed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boss_test_support.h"

namespace {

using namespace boss_test;

// Fires one sequence of the given entries at once and returns the shots.
struct Volley : ::testing::Test {
  Match m;
  Boss* boss = nullptr;
  BossWeapon* weapon = nullptr;

  void Arm(std::vector<ShootingSequence> sequences, bool solo = false) {
    m.mode->solo = solo;
    boss = m.AddBoss({std::move(sequences)});
    weapon = boss->weapons.front().bossWeapon.get();
    m.Step();
    boss->canShoot = true;
  }
};

// An unturned shot gives z = 1 and a half turn about y gives z = -1, so the sign alone tells them
// apart.
bool TurnedHalf(const Projectile* p) {
  // Turns in the arena plane keep the axis out of the screen; a half turn
  // about the vertical axis reverses it.
  return (p->transform().rotation() * glm::vec3(0, 0, 1)).z < 0.0f;
}

TEST_F(Volley, EntryBelowIsCopiedForBlueAndOnlyRedsIsTurned) {
  Arm({Sequence({At(0, -60)}, 5.0f)});
  weapon->Shoot();
  auto shots = m.ShotList();
  ASSERT_EQ(shots.size(), 2u);
  // The order in which the shot and its copy are listed is left open; the sign of y picks them
  // out.
  const Projectile* down = shots[0]->transform().local_position().y < 0 ? shots[0] : shots[1];
  const Projectile* up = down == shots[0] ? shots[1] : shots[0];
  EXPECT_FLOAT_EQ(down->transform().local_position().y, -60.0f);
  EXPECT_FLOAT_EQ(up->transform().local_position().y, 60.0f);
  EXPECT_LT(down->Up().y, 0.0f);
  EXPECT_GT(up->Up().y, 0.0f);
  EXPECT_TRUE(TurnedHalf(down));
  EXPECT_FALSE(TurnedHalf(up));
  EXPECT_EQ(down->game_object().tag(), "Projectile_Boss");
  // The ID counter moves on for the copy as well, so a single entry leaves it at 2.
  EXPECT_EQ(boss->currentProjectileID, 2);
  EXPECT_EQ(boss->shotProjectiles.size(), 2u);
}

TEST_F(Volley, CopiesDependOnPlayersAndHeight) {
  struct Case {
    bool solo;
    ProjectilePosition entry;
    std::size_t shots;
  };
  ProjectilePosition level = At(40, 0);
  ProjectilePosition redOnly = At(40, -60);
  redOnly.isForBothPlayers = false;
  ProjectilePosition mirrored = At(40, -60);
  mirrored.isMirrored = true;
  // A level entry gets no copy for the other side, nor does an entry in a solo match or one not
  // meant for both players. Mirroring doubles what remains: 2 sides times 2 is 4 shots, or 2 when
  // solo.
  const Case cases[] = {{false, level, 1}, {true, At(40, -60), 1}, {false, redOnly, 1}, {false, mirrored, 4},
                        {true, mirrored, 2}};
  for (const Case& c : cases) {
    // A new match for each case keeps the shots of earlier cases out of the count.
    Match fresh;
    fresh.mode->solo = c.solo;
    Boss* b = fresh.AddBoss({{Sequence({c.entry}, 5.0f)}});
    fresh.Step();
    b->canShoot = true;
    b->weapons.front().bossWeapon->Shoot();
    EXPECT_EQ(fresh.ShotList().size(), c.shots) << "solo " << c.solo << " y " << c.entry.position.y;
  }
}

TEST_F(Volley, MirroredShotIsReflectedAboutTheBoss) {
  ProjectilePosition e = At(40, -60);
  e.isMirrored = true;
  Arm({Sequence({e}, 5.0f)}, true);
  // Moving the boss off the origin shows which axis the mirror uses: 100 + 40 = 140 reflects to
  // 100 - 40 = 60, whereas a mirror about x = 0 would give -140.
  boss->transform().set_local_position({100, 0, 0});
  weapon->Shoot();
  auto shots = m.ShotList();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_FLOAT_EQ(shots[0]->transform().local_position().x, 140.0f);
  EXPECT_FLOAT_EQ(shots[1]->transform().local_position().x, 60.0f);
}

TEST_F(Volley, RandomOffsetsCurveAwayFromTheBoss) {
  ProjectilePosition e = At(0, -60);
  e.isRandom = true;
  e.randomRange = 100;
  e.randomYCurve = 40;
  Arm({Sequence({e}, 5.0f)}, true);
  // The offsets are random, so many shots are tested against the curve instead of fixed positions.
  // At 50 units to either side the expected y is -(80 + 40 * 0.5) = -100.
  for (int i = 0; i < 40; ++i) weapon->SpawnProjectile(e, -999, 1, ProjectileMovement::Forward, true);
  for (const Projectile* p : m.ShotList()) {
    const glm::vec3 at = p->transform().local_position();
    const float r = std::abs(at.x);
    ASSERT_LE(r, 100.0f);
    // 80 units out at the edges of the range, 120 at its middle.
    EXPECT_NEAR(at.y, -(80.0f + 40.0f * (1.0f - r / 100.0f)), 1e-3f);
  }
}

TEST_F(Volley, CyclingEntryTurnsWithTheCycleSpeed) {
  ProjectilePosition e;
  e.isInCycle = true;
  Arm({Sequence({e}, 0.5f), Sequence({e}, 0.5f)}, true);
  weapon->Shoot();
  // Firing writes the cycled position back into the weapon's own entry, so it is read there and
  // not from the shot.
  const glm::vec3 first = weapon->shootingSequences[0].projectiles[0].position;
  m.Seconds(0.5f);
  // Both vectors are 100 long, so their dot product over 1e4 is the cosine of the angle between
  // them. The expected 2.5 radians is below pi, where acos is still unambiguous, and the tolerance
  // of 0.1 allows 0.02 s of timing slack.
  const glm::vec3 second = weapon->shootingSequences[1].projectiles[0].position;
  EXPECT_NEAR(glm::length(first), 100.0f, 1e-3f);
  EXPECT_NEAR(glm::length(second), 100.0f, 1e-3f);
  // Half a second at 5 radians per second: 2.5 radians about the boss.
  EXPECT_NEAR(std::acos(glm::dot(first, second) / 1e4f), 2.5f, 0.1f);
  EXPECT_EQ(m.Shots(), 2);
}

TEST_F(Volley, JoinedSpiralLeaderFliesCentralAndTheRestCircleIt) {
  // The first entry is the hub. The other four lie 30 units to its right, left, below and above,
  // which is the distance measured again after the flight.
  std::vector<ProjectilePosition> entries = {At(0, -80), At(30, -80), At(-30, -80), At(0, -110), At(0, -50)};
  Arm({Sequence(entries, 5.0f, ProjectileMovement::JoinedSpiral)}, true);
  weapon->Shoot();
  auto shots = m.ShotList();
  ASSERT_EQ(shots.size(), 5u);
  Projectile* leader = weapon->joinedSpiralSourceRed.get();
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(leader->projectileMovement, ProjectileMovement::Central);
  int children = 0;
  for (Projectile* p : shots) {
    if (p == leader) continue;
    EXPECT_EQ(p->game_object().parent(), &leader->game_object());
    EXPECT_EQ(p->projectileMovement, ProjectileMovement::JoinedSpiral);
    EXPECT_EQ(p->transform().local_scale(), glm::vec3(1.0f));
    ++children;
  }
  EXPECT_EQ(children, 4);
  // The group flies out together, the members keeping their distance.
  const glm::vec3 start = leader->transform().position();
  m.Seconds(0.5f);
  EXPECT_LT(leader->transform().position().y, start.y - 50.0f);
  for (Projectile* p : m.ShotList()) {
    if (p == leader) continue;
    EXPECT_NEAR(glm::distance(p->transform().position(), leader->transform().position()), 30.0f, 1.0f);
  }
}

TEST_F(Volley, EachSequenceStartsItsOwnJoinedGroup) {
  std::vector<ProjectilePosition> entries = {At(0, -80), At(30, -80)};
  Arm({Sequence(entries, 0.2f, ProjectileMovement::JoinedSpiral), Sequence(entries, 0.2f, ProjectileMovement::JoinedSpiral)}, true);
  weapon->Shoot();
  // Long enough for the second sequence to fire at 0.2 s. If it joined the first group instead of
  // starting its own, only one Central shot would be found.
  m.Seconds(0.25f);
  int leaders = 0;
  for (Projectile* p : m.ShotList())
    if (p->projectileMovement == ProjectileMovement::Central) ++leaders;
  EXPECT_EQ(leaders, 2);
}

TEST_F(Volley, CentringWeaponFiresAfterTwoSecondsWhenTheBossCannotArrive) {
  Arm({Sequence({At(0, -60)}, 5.0f)}, true);
  weapon->moveBossMiddle = true;
  boss->bossMovement->speed = 200.0f;
  boss->bossMovement->ForceStopMove(true);  // frozen: speed never eases
  weapon->Shoot();
  // The two checks at 1.9 and 2.1 seconds bracket the moment when waiting for the boss is given
  // up.
  m.Seconds(1.9f);
  EXPECT_EQ(m.Shots(), 0);
  m.Seconds(0.2f);
  EXPECT_EQ(m.Shots(), 1);
}

TEST_F(Volley, ShootDuringARunDoesNothingAndTheRunEndsWithNextWeapon) {
  Arm({Sequence({At(0, -60)}, 0.5f)}, true);
  // A second weapon gives the end of the run somewhere to go, seen as selectedWeapon moving from 0
  // to 1.
  boss->weapons.push_back(boss->weapons.front());
  weapon->Shoot();
  weapon->Shoot();
  EXPECT_EQ(m.Shots(), 1);
  EXPECT_TRUE(weapon->sequenceRunning);
  boss->selectedWeapon = 0;
  m.Seconds(0.55f);
  EXPECT_FALSE(weapon->sequenceRunning);
  EXPECT_EQ(boss->selectedWeapon, 1);
}

TEST_F(Volley, NothingFiresForABossThatIsNotCurrentOrCannotShoot) {
  Arm({Sequence({At(0, -60)}, 0.5f)}, true);
  boss->canShoot = false;
  weapon->Shoot();
  EXPECT_EQ(m.Shots(), 0);
  // A Shoot during a run is ignored, so the weapon is stopped first; the second half should fail
  // only because the boss is no longer current.
  weapon->Stop();
  boss->canShoot = true;
  m.roster->currentBosses.clear();
  weapon->Shoot();
  EXPECT_EQ(m.Shots(), 0);
}

}  // namespace
