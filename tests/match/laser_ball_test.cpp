// The laser's beam and the bouncing ball on the real match scene: where the
// beam stands, its ticks and colours; the ball's bounces, its one hit per
// trip, its charge on returning home, its loss and the next ball.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/PlayerSwitcher.h"
#include "engine/sprite_renderer.h"
#include "match_fixture.h"
#include "weapons/BallCourt.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/Projectile_Weapon_Laser.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_BallBouncer.h"
#include "weapons/Weapon_Laser.h"

namespace {

using match_test::kDt;
using match_test::MatchWorld;

constexpr int kBall = 7;
constexpr int kLaser = 9;

using Target = match_test::DamageTarget;
using match_test::RegisterShips;

Target* AddTarget(MatchWorld& m, glm::vec2 at, glm::vec2 size) { return match_test::AddDamageTarget(m, at, size); }

template <class T>
std::vector<T*> Live(MatchWorld& m) {
  std::vector<T*> found;
  for (kv::GameObject* child : m.scene.projectiles->children())
    if (auto* p = child->get_component<T>(); p != nullptr && !child->is_destroying()) found.push_back(p);
  return found;
}

kv::Color SpriteColor(const Projectile& p) { return p.projectileSprites.front()->color; }

void ExpectColor(kv::Color a, kv::Color b, const char* what, float within = 0.02f) {
  EXPECT_NEAR(a.r, b.r, within) << what;
  EXPECT_NEAR(a.g, b.g, within) << what;
  EXPECT_NEAR(a.b, b.b, within) << what;
}

// The first beam of Red's laser, `frames` after it stood up.
Projectile_Weapon_Laser* FireLaser(MatchWorld& m, float shipX) {
  m.scene.red->transform().set_local_position({shipX, -650.0f, 0.0f});
  WeaponManager* manager = m.scene.redWeapons;
  manager->SelectWeapon(kLaser);
  auto* laser = dynamic_cast<Weapon_Laser*>(manager->selectedWeapon.get());
  if (laser == nullptr) return nullptr;
  manager->AllowShoot();
  laser->reloadCounter = laser->reloadTime - kDt / 2;
  m.Step();
  manager->StopShoot();  // one beam is enough
  const auto beams = Live<Projectile_Weapon_Laser>(m);
  return beams.size() == 1 ? beams.front() : nullptr;
}

TEST(Laser, BeamStandsOnTheMiddleLineWidensAndHurtsOncePerTickUntilItGoes) {
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "arena turned" : "arena upright");
    MatchWorld m;
    RegisterShips(m);
    m.scene.switcher->switched = flipped;
    Target* target = AddTarget(m, {130.0f, 200.0f}, {200.0f, 150.0f});
    Projectile_Weapon_Laser* beam = FireLaser(m, 120.0f);
    ASSERT_NE(beam, nullptr);
    EXPECT_NEAR(beam->transform().position().x, 120.0f, 1.0f) << "in front of the nose";
    EXPECT_NEAR(beam->transform().position().y, 0.0f, 1e-3f) << "on the middle line";
    m.Step();
    // Set up as a shot, a turned arena reverses it; the beam turns back so
    // that it reaches from Red's line across the arena either way.
    EXPECT_NEAR(std::abs(std::remainder(beam->transform().local_euler().z, 360.0f)), 0.0f, 0.1f);
    EXPECT_LT(beam->transform().local_scale().x, 0.35f * 0.3f) << "widens from nothing";
    m.Step(static_cast<int>(0.4f / kDt));
    EXPECT_EQ(target->hits, 0) << "no tick before half a second";
    EXPECT_NEAR(beam->transform().local_scale().x, 0.35f, 0.02f);
    m.Step(static_cast<int>(0.15f / kDt));
    EXPECT_EQ(target->hits, 1);
    m.Step(static_cast<int>(0.5f / kDt));
    EXPECT_EQ(target->hits, 2) << "a hit does not remove the beam";
    EXPECT_FALSE(beam->stopDetection);
    EXPECT_FLOAT_EQ(target->damage, 2.0f * beam->damage);
    m.Step(static_cast<int>(2.0f / kDt));
    EXPECT_TRUE(Live<Projectile_Weapon_Laser>(m).empty()) << "narrowed away when its time was up";
    EXPECT_EQ(target->hits, 3);
  }
}

TEST(Laser, ATickFlashesOnATargetOrShowsTheMissAndFadesBackToRest) {
  for (bool onTarget : {true, false}) {
    SCOPED_TRACE(onTarget ? "on a target" : "on nothing");
    MatchWorld m;
    RegisterShips(m);
    if (onTarget) AddTarget(m, {0.0f, 200.0f}, {200.0f, 150.0f});
    // Out of the beam: a box it touches counts as a target, whether or not it is hurt.
    m.scene.blue->transform().set_local_position({400.0f, 650.0f, 0.0f});
    Projectile_Weapon_Laser* beam = FireLaser(m, 0.0f);
    ASSERT_NE(beam, nullptr);
    ExpectColor(SpriteColor(*beam), beam->defaultColor_R, "resting colour, whatever colour the ship passed");
    // To the frame of the first tick.
    while (beam->damageAmount == 0) m.Step();
    ExpectColor(SpriteColor(*beam),
                kv::Color::lerp(onTarget ? beam->flashColor_R : beam->missedTargetColor_R, beam->defaultColor_R,
                                kDt * beam->colorChangeSpeed),
                "painted at the tick, a frame's fade under way");
    m.Step(static_cast<int>(0.45f / kDt));
    // Each frame takes a twelfth of the way left.
    ExpectColor(SpriteColor(*beam), beam->defaultColor_R, "nearly back at rest before the next tick", 0.07f);
  }
}

// A ball of Red's or Blue's ball weapon, made by hand and set up as the
// weapon does, at a local position of the arena.
Projectile_Weapon_BallBouncer* MakeBall(MatchWorld& m, bool isRed, glm::vec2 at) {
  kv::GameObject* object = m.world.instantiate("Projectile Ball", m.scene.projectiles);
  object->transform().set_local_position({at.x, at.y, 0.0f});
  object->set_tag(isRed ? "Projectile_Player_R" : "Projectile_Player_B");
  auto* ball = object->get_component<Projectile_Weapon_BallBouncer>();
  ball->Setup(isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue, ProjectileMovement::Forward,
              &(isRed ? m.scene.red : m.scene.blue)->game_object(), at.y, kv::Color::white(), true,
              Projectile::kKeepTemplateSpeed, 1.0f);
  return ball;
}

TEST(Ball, BouncesOffTheMiddleLineAndTheSideWallsBackIntoItsHalf) {
  struct Case {
    const char* name;
    bool isRed;
    glm::vec2 at, direction;
    glm::vec2 placed;     // where the bounce puts it
    glm::vec2 heading;    // the signs of its new direction
  };
  const Case cases[] = {
      {"Red at the middle line", true, {0.0f, 20.0f}, {0.0f, 1.0f}, {0.0f, 19.0f}, {0.0f, -1.0f}},
      {"Blue at the middle line", false, {0.0f, -20.0f}, {0.0f, -1.0f}, {0.0f, -19.0f}, {0.0f, 1.0f}},
      {"Red at the right wall", true, {480.0f, -300.0f}, {1.0f, 0.5f}, {479.0f, -300.0f}, {-1.0f, 1.0f}},
      {"Blue at the left wall", false, {-480.0f, 300.0f}, {-1.0f, -0.5f}, {-479.0f, 300.0f}, {1.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    MatchWorld m;
    RegisterShips(m);
    Projectile_Weapon_BallBouncer* ball = MakeBall(m, c.isRed, c.at);
    m.Step();  // its first update draws a direction; this case sets its own
    ball->transform().set_local_position({c.at.x, c.at.y, 0.0f});
    ball->currentDirection = {c.direction, 0.0f};
    ball->stopMovement = true;  // the bounce alone
    m.Step();
    const glm::vec3 p = ball->transform().local_position();
    EXPECT_NEAR(p.x, c.placed.x, 1e-3f) << c.name;
    EXPECT_NEAR(p.y, c.placed.y, 1e-3f) << c.name;
    if (c.heading.x != 0.0f) {
      EXPECT_GT(ball->currentDirection.x * c.heading.x, 0.0f) << c.name;
    }
    EXPECT_GT(ball->currentDirection.y * c.heading.y, 0.0f) << c.name;
  }
}

TEST(Ball, HitsOncePerTripAndReturnsHomeChargedToDoubleDamage) {
  MatchWorld m;
  RegisterShips(m);
  Target* target = AddTarget(m, {0.0f, 0.0f}, {300.0f, 100.0f});
  Projectile_Weapon_BallBouncer* ball = MakeBall(m, true, {0.0f, -300.0f});
  m.Step();
  const float base = ball->baseDamage;
  ASSERT_GT(base, 0.0f);
  EXPECT_FALSE(ball->chargedEffect->active_self());
  // Up into the target: one hit, then away from it, down towards home.
  ball->currentDirection = {0.0f, 1.0f, 0.0f};
  for (int i = 0; i < 60 && target->hits == 0; ++i) m.Step();
  ASSERT_EQ(target->hits, 1);
  EXPECT_FLOAT_EQ(target->damage, base);
  EXPECT_FALSE(ball->canHit);
  EXPECT_LE(ball->currentDirection.y, -ball->currentAngleLimit);
  // Put back into the target before touching home: nothing.
  ball->transform().set_local_position({0.0f, -40.0f, 0.0f});
  m.Step();
  EXPECT_EQ(target->hits, 1) << "no second hit on one trip";

  // Home within its first second: turned up again, but not charged.
  ASSERT_LE(ball->aliveTimer, 1.0f);
  ball->currentDirection = {0.0f, -1.0f, 0.0f};
  ball->transform().set_local_position({0.0f, -600.0f, 0.0f});
  m.Step();
  EXPECT_GE(ball->currentDirection.y, ball->currentAngleLimit) << "heads for the middle again";
  EXPECT_FALSE(ball->canHit);
  EXPECT_FLOAT_EQ(ball->damage, base);

  // Home after its first second: charged.
  ball->aliveTimer = 1.5f;
  ball->currentDirection = {0.0f, -1.0f, 0.0f};
  ball->transform().set_local_position({0.0f, -600.0f, 0.0f});
  m.Step();
  EXPECT_TRUE(ball->canHit);
  EXPECT_TRUE(ball->chargedEffect->active_self());
  EXPECT_FLOAT_EQ(ball->damage, 2.0f * base);
  for (int i = 0; i < 120 && target->hits == 1; ++i) m.Step();
  ASSERT_EQ(target->hits, 2);
  EXPECT_FLOAT_EQ(target->damage, 3.0f * base) << "the second trip hit twice as hard";
}

TEST(Ball, OneBallAtATimeALostBallStartsTheNextChargeFromNothingAndStopLeavesItInPlay) {
  for (bool isRed : {true, false}) {
    SCOPED_TRACE(isRed ? "Red" : "Blue");
    MatchWorld m;
    RegisterShips(m);
    WeaponManager* manager = isRed ? m.scene.redWeapons : m.scene.blueWeapons;
    manager->SelectWeapon(kBall);
    auto* weapon = dynamic_cast<Weapon_BallBouncer*>(manager->selectedWeapon.get());
    ASSERT_NE(weapon, nullptr);
    manager->AllowShoot();
    m.Step(static_cast<int>(weapon->reloadTime / kDt) + 2);
    ASSERT_EQ(Live<Projectile_Weapon_BallBouncer>(m).size(), 1u);
    Projectile_Weapon_BallBouncer* ball = weapon->currentBall.get();
    ASSERT_NE(ball, nullptr);
    const float nose = std::abs(ball->transform().local_position().y);
    m.Step(10);
    EXPECT_LT(std::abs(ball->transform().local_position().y), nose - 100.0f) << "left its ship towards the middle";
    EXPECT_EQ(weapon->reloadCounter, 0.0f) << "no charge while a ball is in play";

    manager->StopShoot();
    m.Step(10);
    EXPECT_EQ(weapon->currentBall.get(), ball) << "stopping leaves the ball in play";
    manager->AllowShoot();

    // Lost behind its ship: gone with its light, and the charge starts anew.
    const std::size_t objects = m.world.object_count();
    ball->stopMovement = true;
    ball->transform().set_local_position({0.0f, isRed ? -1200.0f : 1200.0f, 0.0f});
    m.Step(2);
    EXPECT_FALSE(weapon->currentBall);
    EXPECT_TRUE(Live<Projectile_Weapon_BallBouncer>(m).empty());
    EXPECT_EQ(m.world.object_count(), objects - 3) << "the ball, its ring and its light";
    EXPECT_LE(weapon->reloadCounter, 2 * kDt);
    m.Step(static_cast<int>(weapon->reloadTime / kDt) - 3);
    EXPECT_TRUE(Live<Projectile_Weapon_BallBouncer>(m).empty()) << "not before a full charge";
    m.Step(4);
    EXPECT_EQ(Live<Projectile_Weapon_BallBouncer>(m).size(), 1u) << "the next ball, a full charge later";
  }
}

// A brick breaker that counts the steps a ball asks of it.
class CountingCourt : public match_test::RecordingMode, public BallCourt {
 public:
  int brickSteps = 0, collectableSteps = 0;
  void BrickStep(Projectile_Weapon_BallBouncer&) override { ++brickSteps; }
  void CollectableStep(Projectile_Weapon_BallBouncer&) override { ++collectableSteps; }
};

TEST(Ball, InTheBrickBreakerItPlaysSmallerAndFasterUnderALowerLineAndAsksTheCourtWhileItMayHit) {
  MatchWorld m;
  RegisterShips(m);
  auto* court = m.world.create_object("Brick Breaker")->add_component<CountingCourt>();
  m.scene.modes->currentGameMode = court;
  kv::GameObject* model = m.world.instantiate("Projectile Ball");
  const float size = model->transform().local_scale().x;
  const float speed = model->get_component<Projectile>()->speed;
  m.world.destroy(model);
  m.Step();  // the model's own last frame asks the court too
  court->brickSteps = court->collectableSteps = 0;
  Projectile_Weapon_BallBouncer* ball = MakeBall(m, true, {0.0f, -300.0f});
  EXPECT_NEAR(ball->transform().local_scale().x, size * 0.7f, 1e-4f);
  m.Step();
  EXPECT_TRUE(ball->isBrickBreaker);
  EXPECT_NEAR(ball->speed, speed * 1.2f, 1e-3f);
  EXPECT_GE(std::abs(ball->currentDirection.x), 0.15f);
  EXPECT_LE(std::abs(ball->currentDirection.x), 0.25f);
  EXPECT_EQ(court->brickSteps, 1);
  EXPECT_EQ(court->collectableSteps, 1);
  ball->canHit = false;
  m.Step();
  EXPECT_EQ(court->brickSteps, 1) << "no bricks while it may not hit";
  ball->transform().set_local_position({0.0f, 10.0f, 0.0f});
  ball->currentDirection = {0.0f, 1.0f, 0.0f};
  ball->stopMovement = true;
  m.Step();
  EXPECT_NEAR(ball->transform().local_position().y, 9.0f, 1e-3f) << "the brick breaker's middle line";
}

TEST(Ball, ABrickBounceTurnsItBackAndLiftsItClearOfTheEdgeItLeavesBy) {
  MatchWorld m;
  Projectile_Weapon_BallBouncer* ball = MakeBall(m, true, {0.0f, -300.0f});
  m.Step();
  const float half = ball->coll->bounds().extents().y;
  // A brick's top edge: a thin box along y = -250; the ball came down onto
  // it and sinks in by 5.
  kv::GameObject* edge = m.world.create_object("Top Edge", m.scene.arena);
  edge->transform().set_local_position({0.0f, -250.0f, 0.0f});
  auto* edgeBox = edge->add_component<kv::BoxCollider>();
  edgeBox->set_size({200.0f, 0.0f});
  ball->transform().set_local_position({0.0f, -250.0f + half - 5.0f, 0.0f});
  ball->currentDirection = {0.3f, -1.0f, 0.0f};
  using Edge = Projectile_Weapon_BallBouncer::BrickEdge;
  EXPECT_EQ(ball->BounceOffBrick(false), Edge::Top);
  EXPECT_GT(ball->currentDirection.y, 0.0f);
  EXPECT_GT(ball->currentDirection.x, 0.0f) << "a bounce off a face keeps the other component";
  ball->PushOut(*edgeBox, Edge::Top);
  EXPECT_NEAR(ball->coll->bounds().min.y, -250.0f, 1e-2f) << "lifted clear, resting on the edge";
  EXPECT_EQ(ball->BounceOffBrick(true), Edge::Left);
}

}  // namespace
