/*
 * Checks bosses in a small simulated match. Hits lower the health, and the health decides the
 * flash, the crack stage, the fires and the single death. Shooting is a cycle of choosing a weapon
 * variant, preparing and firing, and the chosen variant also sets how the boss moves. Time passes
 * only through Step and Seconds, so a test arranges its state, lets a known time go by and then
 * reads the boss's fields. The last test covers a sprite reveal that has no boss behind it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "boss_test_support.h"
#include "bosses/BossReveal.h"

namespace {

using namespace boss_test;

// Reads the first flash sprite, so the boss must have at least one.
float FlashAlpha(Boss* boss) { return boss->flashEffect->flashSprites.front()->color.a; }

TEST(BossHit, ExactlyZeroDestroysOnceAndLaterHitsChangeNothing) {
  Match m;
  Boss* boss = m.AddBoss({}, 10);
  m.Step();
  boss->GetHit(PlayerShot(m, 4));
  EXPECT_FLOAT_EQ(boss->health, 6);
  EXPECT_FALSE(boss->IsDestroyed());
  // 10 - 4 - 6 is exactly 0, and that already counts as destroyed; the health need not go below
  // zero.
  boss->GetHit(PlayerShot(m, 6));
  EXPECT_FLOAT_EQ(boss->health, 0);
  EXPECT_TRUE(boss->IsDestroyed());
  EXPECT_EQ(m.mode->bossesDied, 1);
  EXPECT_EQ(m.mode->levelsDefeated, 1);
  EXPECT_TRUE(m.roster->currentBosses.empty());

  // A second shot in the same frame: no damage, no flash, no second death.
  boss->flashEffect->flashSprites.front()->color.a = 0.0f;
  boss->GetHit(PlayerShot(m, 5));
  EXPECT_FLOAT_EQ(boss->health, 0);
  EXPECT_FLOAT_EQ(FlashAlpha(boss), 0.0f);
  EXPECT_EQ(m.mode->bossesDied, 1);
  EXPECT_EQ(m.mode->levelsDefeated, 1);
  // Without an explosion the boss is removed at once.
  m.Step();
  EXPECT_EQ(m.world.find("Boss"), nullptr);
}

TEST(BossHit, AHitFlashesTheBossBriefly) {
  Match m;
  Boss* boss = m.AddBoss({}, 10);
  m.Step(2);
  EXPECT_FLOAT_EQ(FlashAlpha(boss), 0.0f);
  boss->GetHit(PlayerShot(m, 1));
  EXPECT_GT(FlashAlpha(boss), 0.0f);
  m.Step(70);  // 1 / flashSpeed seconds and a little
  EXPECT_FLOAT_EQ(FlashAlpha(boss), 0.0f);
  boss->GetHit(PlayerShot(m, 1));
  EXPECT_GT(FlashAlpha(boss), 0.0f) << "the next hit flashes again";
}

// One row of the crack table: the boss's set-up, the damage it takes and what must show
// afterwards.
struct CrackCase {
  int crackCount;
  std::vector<float> hits;     // damage of successive hits on a 100-health boss
  std::string mask;            // crack sprite shown after them ("" for none)
  int fire1Selected;           // first-fire side already chosen, -1 for none
  std::vector<bool> fires;     // Fire10, Fire11, Fire20, Fire21 shown
};

void PrintTo(const CrackCase& c, std::ostream* os) {
  *os << c.crackCount << " stages, hit " << c.hits.front() << ", first fire " << c.fire1Selected;
}

class Cracks : public ::testing::TestWithParam<CrackCase> {};

TEST_P(Cracks, StagesFollowHealth) {
  const CrackCase& c = GetParam();
  Match m;
  Boss* boss = m.AddBoss({}, 100, c.crackCount);
  m.Step();
  // Set before the hits, because the side of the first fire decides which side the second group
  // lights.
  boss->fire1Selected = c.fire1Selected;
  for (float d : c.hits) boss->GetHit(PlayerShot(m, d));
  EXPECT_EQ(boss->cracksSpriteMask->sprite, c.mask);
  // Same order as the fires column: both entries of group 1, then both of group 2.
  const bool shown[] = {boss->fireGroup1[0]->active_self(), boss->fireGroup1[1]->active_self(),
                        boss->fireGroup2[0]->active_self(), boss->fireGroup2[1]->active_self()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[i], c.fires[static_cast<std::size_t>(i)]) << "fire " << i;
}

// The boss starts at 100 health, so damage equals the percentage lost. With four stages exactly 80
// % already shows crack0, while with three stages it changes nothing. At the last stage the second
// fire takes the side opposite to the first: side 0 lights Fire21 and side 1 lights Fire20.
INSTANTIATE_TEST_SUITE_P(
    ThreeAndFour, Cracks,
    ::testing::Values(
        CrackCase{3, {20}, "", -1, {false, false, false, false}},       // 80 %: no change
        CrackCase{3, {35}, "crack0", -1, {false, false, false, false}},  // 65 %
        CrackCase{3, {75}, "crack2", 0, {false, false, false, true}},    // 25 %, first fire was side 0
        CrackCase{3, {75}, "crack2", 1, {false, false, true, false}},    // 25 %, first fire was side 1
        // One hit from 100 % to 15 % shows the last stage and only entry 1 of the second group.
        CrackCase{4, {85}, "crack3", -1, {false, false, false, true}},
        CrackCase{4, {21}, "crack0", -1, {false, false, false, false}},  // 79 %
        CrackCase{4, {41}, "crack1", -1, {false, false, false, false}},  // 59 %
        CrackCase{4, {20}, "crack0", -1, {false, false, false, false}})); // exactly 80 %

TEST(Cracks3, ThirtyPercentShowsStageOneAndOneFireThenTheOtherSideAtQuarter) {
  Match m;
  Boss* boss = m.AddBoss({}, 100, 3);
  m.Step();
  // Leaves 30 of 100. The test does not fix which side burns first, so it reads the choice back
  // from the boss.
  boss->GetHit(PlayerShot(m, 70));
  EXPECT_EQ(boss->cracksSpriteMask->sprite, "crack1");
  ASSERT_NE(boss->fire1Selected, -1);
  const int first = boss->fire1Selected;
  EXPECT_TRUE(boss->fireGroup1[static_cast<std::size_t>(first)]->active_self());
  EXPECT_FALSE(boss->fireGroup1[static_cast<std::size_t>(1 - first)]->active_self());
  // 30 - 5 is exactly 25, so the last stage includes its limit.
  boss->GetHit(PlayerShot(m, 5));
  EXPECT_EQ(boss->cracksSpriteMask->sprite, "crack2");
  // Anything but 1 leads to entry 1, including the -1 of a boss with no first fire, as in the
  // table's case of 85 damage.
  const std::size_t other = first == 1 ? 0 : 1;
  EXPECT_TRUE(boss->fireGroup2[other]->active_self());
  EXPECT_FALSE(boss->fireGroup2[1 - other]->active_self());
}

TEST(BossFreeze, SecondFreezingHitRestartsTheThreeSeconds) {
  Match m;
  Boss* boss = m.AddBoss({}, 100);
  kv::GameObject* ice = m.world.create_object("Ice", &boss->game_object());
  ice->set_active(false);
  boss->freezeEffect = ice;
  m.Step();
  boss->GetHit(PlayerShot(m, 1, ProjectileEffect::Freeze));
  EXPECT_TRUE(boss->bossMovement->forceStop);
  EXPECT_TRUE(ice->active_self());
  m.Seconds(2.0f);
  boss->GetHit(PlayerShot(m, 1, ProjectileEffect::Freeze));
  // Had the second hit not restarted the timer, the boss would have been free since 3 s after the
  // first.
  m.Seconds(2.5f);  // 4.5 s after the first hit, 2.5 s after the second
  EXPECT_TRUE(boss->bossMovement->forceStop);
  // 2.5 + 0.6 = 3.1 s after the second hit, just past the limit.
  m.Seconds(0.6f);
  EXPECT_FALSE(boss->bossMovement->forceStop);
  EXPECT_FALSE(ice->active_self());
}

TEST(BossFreeze, AnOrdinaryHitDoesNotFreeze) {
  Match m;
  Boss* boss = m.AddBoss({}, 100);
  m.Step();
  boss->GetHit(PlayerShot(m, 1));
  EXPECT_FALSE(boss->bossMovement->forceStop);
}

// A weapon with one sequence of one shot and the given wait.
std::vector<ShootingSequence> OneShot(float wait) { return {Sequence({At(0, -60)}, wait)}; }

TEST(WeaponCycle, InOrderWrapsAround) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.5f), OneShot(0.5f), OneShot(0.5f)});
  m.Step();
  for (auto& v : boss->weapons) v.preparationTime = 0.5f;
  boss->StartShooting();
  std::vector<int> order;
  // Differs from every index and from the -1 that stands for no weapon, so the first step always
  // records an entry.
  int last = -2;
  // Long enough for six changes, which takes the cycle round twice and back to weapon 0.
  for (int i = 0; i < 390; ++i) {
    m.Step();
    if (boss->selectedWeapon != last) order.push_back(last = boss->selectedWeapon);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(WeaponCycle, RandomWithoutRepeatRedrawsAtMostThirtyTimes) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.2f)});
  // Both entries refer to the same weapon, so no draw can find a different one and the search has
  // to run to its limit.
  boss->weapons.push_back(boss->weapons.front());  // two variants, one weapon
  boss->isRandom = true;
  boss->canRepeat = false;
  m.Step();
  boss->selectedWeapon = 0;
  boss->canShoot = false;
  // A copy of the generator's state, from which the expected draws are replayed.
  const kv::Random before = m.world.random();
  boss->NextWeapon();
  kv::Random expected = before;
  for (int i = 0; i < 31; ++i) expected.range(0, 2);
  // Exactly 31 draws were taken: the first and 30 more.
  EXPECT_EQ(m.world.random().next_u32(), expected.next_u32());
}

TEST(WeaponCycle, RandomWithoutRepeatAvoidsThePreviousWeapon) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.2f), OneShot(0.2f), OneShot(0.2f)});
  boss->isRandom = true;
  boss->canRepeat = false;
  m.Step();
  // With three weapons a draw repeats the last one a third of the time, so 200 rounds would soon
  // expose a missing redraw.
  for (int i = 0; i < 200; ++i) {
    const int before = boss->selectedWeapon;
    boss->NextWeapon();
    ASSERT_NE(boss->selectedWeapon, before);
  }
}

TEST(WeaponCycle, KeepWeaponFiresTwiceBeforeChanging) {
  Match m;
  m.dt = 0.05f;
  Boss* boss = m.AddBoss({OneShot(1.0f), OneShot(1.0f)});
  boss->keepWeapon = true;
  boss->keepWeaponTime = 3.0f;
  m.Step();
  boss->StartShooting();
  int shotsWithFirst = 0;
  int last = m.Shots();
  // Ends when the weapon changes, or after 200 steps of 0.05 s, which is 10 s, if it never does.
  for (int i = 0; i < 200 && boss->selectedWeapon == 0; ++i) {
    m.Step();
    const int now = m.Shots();
    // Counts the steps in which the number of shots grew, so a volley of two shots counts once.
    if (now > last) shotsWithFirst += 1;
    last = now;
  }
  EXPECT_EQ(boss->selectedWeapon, 1);
  // One shot each for Red and Blue per volley: two volleys.
  EXPECT_EQ(shotsWithFirst, 2);
}

TEST(WeaponCycle, StopDuringPreparationNeverFires) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.5f)});
  m.Step();
  boss->weapons.front().preparationTime = 1.0f;
  boss->StartShooting();
  // Stops halfway through the 1 s of preparation. The 2 s that follow would be ample for a shot if
  // the preparation went on.
  m.Seconds(0.5f);
  boss->StopShooting();
  m.Seconds(2.0f);
  EXPECT_EQ(m.Shots(), 0);
  EXPECT_FALSE(boss->canShoot);
}

TEST(WeaponCycle, RandomPreparationStaysInRange) {
  Match m;
  // Fine steps, since the preparation range is only 0.1 s wide.
  m.dt = 0.01f;
  Boss* boss = m.AddBoss({OneShot(5.0f)});
  m.Step();
  auto& v = boss->weapons.front();
  v.isRandom = true;
  v.minPreparationTime = 0.3f;
  v.maxPreparationTime = 0.4f;
  boss->StartShooting();
  // 0.28 s lies below the minimum of 0.3 s. The further 0.14 s makes 0.42 s, beyond the maximum,
  // so a shot must have been fired whatever value was drawn.
  m.Seconds(0.28f);
  EXPECT_EQ(m.Shots(), 0);
  m.Seconds(0.14f);
  EXPECT_GT(m.Shots(), 0);
}

TEST(WeaponCycle, EmptyListNeverFires) {
  Match m;
  Boss* boss = m.AddBoss({});
  m.Step();
  // Both ways of choosing a weapon have to cope with an empty list and leave the selection at -1.
  boss->StartShooting();
  boss->NextWeapon();
  m.Seconds(3.0f);
  EXPECT_EQ(m.Shots(), 0);
  EXPECT_EQ(boss->selectedWeapon, -1);
}

TEST(BossMovementChoice, VariantDecidesRoamCentreOrStand) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.2f), OneShot(0.2f), OneShot(0.2f)});
  boss->weapons[1].bossWeapon->moveBossMiddle = true;
  boss->weapons[2].bossWeapon->stopBoss = true;
  m.Step();
  boss->StartShooting();
  BossMovement* mv = boss->bossMovement.get();
  // Two flags describe the three behaviours: roaming sets both, going to the centre keeps canMove
  // without new positions, and standing clears both.
  EXPECT_TRUE(mv->canMove && mv->getNewPositions);
  boss->StopShooting();
  // Shooting has been stopped, yet choosing the next variant still updates the movement.
  boss->NextWeapon();
  EXPECT_TRUE(mv->canMove && !mv->getNewPositions);
  boss->NextWeapon();
  EXPECT_FALSE(mv->canMove || mv->getNewPositions);
}

TEST(BossShatter, RemainingShotsBurstAndDeadEntriesAreDropped) {
  Match m;
  Boss* boss = m.AddBoss({OneShot(0.2f)});
  m.Step();
  boss->weapons.front().preparationTime = 0.0f;
  boss->StartShooting();
  m.Step(2);
  // One shot each for Red and Blue.
  ASSERT_EQ(boss->shotProjectiles.size(), 2u);
  m.world.destroy(&boss->shotProjectiles[0]->game_object());
  // The destroyed shot is gone after this step, but its entry stays in the list until
  // ShatterProjectiles drops it.
  m.Step();
  boss->ShatterProjectiles();
  ASSERT_EQ(boss->shotProjectiles.size(), 1u);
  EXPECT_TRUE(boss->shotProjectiles[0]->stopDetection);
}

}  // namespace

namespace {

TEST(BossRevealFade, HiddenAtFirstThenFadesInOnRealTime) {
  boss_test::Match m;
  kv::GameObject* o = m.world.create_object("Revealed", m.arena);
  auto* sprite = o->add_component<kv::SpriteRenderer>();
  // Each channel has its own value, so a fade that touched more than the alpha would be noticed.
  sprite->color = kv::Color(0.5f, 0.6f, 0.7f, 1.0f);
  auto* reveal = o->add_component<BossReveal>();
  // The target alpha is given on a scale of 0 to 255, so 200 becomes about 0.784 on the sprite.
  reveal->sprites.push_back({sprite, 200.0f});
  m.Step();
  EXPECT_FLOAT_EQ(sprite->color.a, 0.0f);
  EXPECT_FLOAT_EQ(sprite->color.r, 0.5f);
  m.world.time().time_scale = 0.0f;  // paused game time does not hold the reveal back
  reveal->Reveal();
  m.Step(10);
  EXPECT_GT(sprite->color.a, 0.0f);
  EXPECT_TRUE(reveal->reveal);
  m.Step(300);
  EXPECT_FALSE(reveal->reveal);
  // The fade may end up to 5 % below its target, at about 0.745, but must not go over it.
  EXPECT_GE(sprite->color.a, 200.0f / 255.0f * 0.95f);
  EXPECT_LE(sprite->color.a, 200.0f / 255.0f);
  EXPECT_FLOAT_EQ(sprite->color.g, 0.6f);
}

}  // namespace
