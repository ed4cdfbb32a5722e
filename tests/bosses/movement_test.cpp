/*
 * Steps a small world at 60 frames a second and checks how BossMovement carries a boss along x.
 * The fixture builds the boss, a test writes the movement's public fields to pin the state it
 * needs, and the frames that follow are judged by position, speed or velocity. Four of the five
 * tests run one frame before they write anything, so first-frame work is over by then. A counter
 * of 100 keeps roaming from choosing a new target during the short runs.
 */
#include <gtest/gtest.h>

#include "bosses/BossMovement.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace {

struct Mover : ::testing::Test {
  kv::World world;
  // Declared after the world and before the boss, so the scope is open when the boss is created
  // and closes before the world goes.
  kv::World::Scope scope{world};
  BossMovement* movement = world.create_object("Boss")->add_component<BossMovement>();
  void Run(float seconds, float dt = 1.0f / 60.0f) {
    // Adding 0.5 rounds to the nearest frame count, so a quotient just under 60 still gives 60
    // steps.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) world.step(dt);
  }
  float X() const { return movement->transform().local_position().x; }
};

TEST_F(Mover, CentringFromARoamEndsNearTheMiddleAndSlow) {
  world.step(1.0f / 60.0f);
  movement->transform().set_local_position({100, 0, 0});
  movement->AllowMove();
  movement->targetVelocity = -1.0f;  // as after a roaming target on the left
  movement->counter = 100.0f;        // no new roaming target meanwhile
  movement->MoveMiddle();
  float maxSpeed = 0.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    world.step(1.0f / 60.0f);
    maxSpeed = std::max(maxSpeed, movement->speed);
  }
  EXPECT_NEAR(X(), 0.0f, 5.0f);
  EXPECT_LT(movement->speed, 30.0f);
  EXPECT_GT(maxSpeed, 30.0f);  // it eased up on the way
}

TEST_F(Mover, SpeedIsCappedAtFiveHundred) {
  world.step(1.0f / 60.0f);
  movement->transform().set_local_position({-400, 0, 0});
  movement->canMove = true;
  movement->getNewPositions = false;
  movement->targetPosition = {400, 0, 0};
  movement->targetVelocity = 1.0f;
  // Starts above the cap, so the very first step already has to bring the speed down to 500.
  movement->speed = 800.0f;
  movement->counter = 100.0f;
  for (int i = 0; i < 240; ++i) {
    world.step(1.0f / 60.0f);
    ASSERT_LE(movement->speed, 500.0f);
  }
}

TEST_F(Mover, ForceStopSlidesWithDecayingVelocityThenResumes) {
  world.step(1.0f / 60.0f);
  movement->canMove = true;
  movement->getNewPositions = false;
  movement->targetPosition = {300, 0, 0};
  movement->targetVelocity = 1.0f;
  movement->counter = 100.0f;
  Run(1.0f);
  const float v0 = movement->velocity;
  ASSERT_GT(v0, 0.5f);
  movement->ForceStopMove(true);
  float x = X();
  world.step(1.0f / 60.0f);
  EXPECT_GT(X(), x);  // still sliding
  Run(3.0f);
  EXPECT_LT(movement->velocity, v0 * 0.05f);
  x = X();
  movement->ForceStopMove(false);
  Run(1.0f);
  EXPECT_GT(X(), x + 1.0f);  // heading for the old target again
  EXPECT_EQ(movement->targetPosition.x, 300.0f);
}

TEST_F(Mover, TargetDrawnAtTheBossXCountsAsRight) {
  world.step(1.0f / 60.0f);
  movement->AllowMove();
  movement->counter = 0.0f;
  movement->newPositionLow = movement->newPositionHigh = 0.5f;
  // Find the target the generator will draw and stand exactly on it.
  kv::Random probe = world.random();
  // The probe is a copy, so its draws leave the world's generator alone. This value is dropped: it
  // stands for the movement's draw between the two equal times, which comes before the target
  // draw.
  probe.range(0.5f, 0.5f);
  const float target = probe.range(-400.0f, 400.0f);
  movement->transform().set_local_position({target, 0, 0});
  world.step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(movement->targetPosition.x, target);
  EXPECT_FLOAT_EQ(movement->targetVelocity, 1.0f);
}

TEST_F(Mover, RoamingStaysInsideTheArenaAndDestroyedOnlyCoasts) {
  movement->AllowMove();
  float lo = 0, hi = 0;
  for (int i = 0; i < 60 * 30; ++i) {
    world.step(1.0f / 60.0f);
    lo = std::min(lo, X());
    hi = std::max(hi, X());
  }
  EXPECT_GT(lo, -500.0f);
  EXPECT_LT(hi, 500.0f);
  EXPECT_LT(lo, -100.0f);  // it does roam
  EXPECT_GT(hi, 100.0f);
  movement->BossDestroyed();
  Run(4.0f);
  const float x = X();
  Run(1.0f);
  EXPECT_NEAR(X(), x, 1.0f);
  EXPECT_TRUE(movement->bossDestroyed);
}

}  // namespace
