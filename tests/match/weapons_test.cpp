/*
 * Runs shots, and the weapons that fire them, through small simulated matches and checks what is
 * left after a known number of frames. Each test builds its own world, so switched sides, rosters
 * and global factors are set up afresh. The shot tests mostly call Spawn, which instantiates a
 * template and runs Setup directly, while the weapon tests go through the scene's weapon managers
 * and read results back from ProjectileManager or from recorded presses. Targets are found through
 * the scene's collider list, so a new one has to be registered there as AddTarget does. The worked
 * numbers below use a frame of 1/60 second, which is what the spiral test's 0.25 degrees a frame
 * implies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/BossRoster.h"
#include "core/Entity.h"
#include "core/PlayerSwitcher.h"
#include "engine/sprite_renderer.h"
#include "match_fixture.h"
#include "players/Player.h"
#include "weapons/GlobalWeaponReloadTime.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"
#include "weapons/ProjectileManager.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"
#include "weapons/Weapon_VS.h"

namespace {

using match_test::kDt;
using match_test::MatchWorld;

// A target that counts the shots it accepts.
class Target : public Entity {
 public:
  int hits = 0;
  void GetHit(Projectile* projectile) override {
    ++hits;
    // Accepting a shot means telling it so: HitTarget is what ends its detection. Tests that need
    // a shot to survive an overlap use PassThrough instead. The count goes up even for a null
    // shot.
    if (projectile != nullptr) projectile->HitTarget();
  }
};

// A target that counts the shots overlapping it and lets them fly on.
class PassThrough : public Entity {
 public:
  int overlaps = 0;
  void GetHit(Projectile*) override { ++overlaps; }
};

// The roster's current bosses, as a test lists them.
class TestRoster : public kv::Component, public BossRoster {
 public:
  std::vector<kv::Ref<Entity>> bosses;
  std::size_t BossCount() const override { return bosses.size(); }
  // Hands out the raw pointer from the Ref, with no bounds check, so callers must stay below
  // BossCount.
  Entity* BossAt(std::size_t i) const override { return bosses[i].get(); }

 protected:
  // Registers this object as the BossRoster service as it awakes, so a test only has to add the
  // component and then fill the list.
  void awake() override { Services::Provide<BossRoster>(*this, *this); }
};

// Builds a boxed target in the arena and registers its collider with the scene. The tag decides
// which side the target is on, while opponentTags lists the shots it takes, here those of all
// three owners, so that any filtering a test sees comes from the shot's side.
Target* AddTarget(MatchWorld& m, const char* name, const char* tag, glm::vec3 at, glm::vec2 size = {60, 60}) {
  kv::GameObject* object = m.world.create_object(name, m.scene.arena);
  object->set_tag(tag);
  object->transform().set_local_position(at);
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size(size);
  auto* target = object->add_component<Target>();
  target->opponentTags = {"Projectile_Boss", "Projectile_Player_R", "Projectile_Player_B"};
  m.scene.colliders->AddCollider(box);
  return target;
}

// Makes a shot and sets it up without a weapon. The default speed of 0 leaves it standing where it
// was put, so the scan tests can rely on its exact position. Without an explicit tag, the tag
// follows the owner.
Projectile* Spawn(MatchWorld& m, ProjectileOwner owner, ProjectileMovement movement, glm::vec3 at,
                  kv::GameObject* origin, float speed = 0.0f, const char* tag = nullptr,
                  const char* templateName = "Projectile Round") {
  kv::GameObject* object = m.world.instantiate(templateName, m.scene.projectiles);
  // The position has to be set before Setup, because the flight direction depends on where the
  // shot stands. A Central shot at (30, -620) with its origin at (0, -650), for instance, gets the
  // direction (30, 30) scaled to length one.
  object->transform().set_local_position(at);
  object->set_tag(tag != nullptr                           ? tag
                  : owner == ProjectileOwner::Boss         ? "Projectile_Boss"
                  : owner == ProjectileOwner::PlayerRed    ? "Projectile_Player_R"
                                                           : "Projectile_Player_B");
  auto* p = object->get_component<Projectile>();
  p->Setup(owner, movement, origin, at.y, kv::Color::white(), false, speed, 1.0f);
  return p;
}

// Gives a shot an origin that is only a position, with no ship or boss attached.
kv::GameObject* Point(MatchWorld& m, glm::vec3 at) {
  kv::GameObject* o = m.world.create_object("Origin", m.scene.arena);
  o->transform().set_local_position(at);
  return o;
}

TEST(Projectile, DirectionForEveryMovementKindFlippedAndNot) {
  using O = ProjectileOwner;
  using M = ProjectileMovement;
  // One row is a shot's owner, movement, origin and spawn point, whether the players have switched
  // sides, and the unit direction expected. Switching reverses each kind listed here except a
  // boss's Forward shot, which keeps flying away from its origin: at y = 40 it goes up either way.
  struct Case {
    O owner;
    M movement;
    glm::vec3 origin, at;
    bool flipped;
    glm::vec2 up;
  };
  const std::vector<Case> cases = {
      {O::PlayerRed, M::Forward, {0, -650, 0}, {0, -584, 0}, false, {0, 1}},
      {O::PlayerRed, M::Forward, {0, -650, 0}, {0, 0, 0}, false, {0, 1}},  // y = 0 counts as below
      {O::PlayerBlue, M::Forward, {0, 650, 0}, {0, 584, 0}, false, {0, -1}},
      {O::PlayerRed, M::Forward, {0, -650, 0}, {0, -584, 0}, true, {0, -1}},
      {O::PlayerBlue, M::Forward, {0, 650, 0}, {0, 584, 0}, true, {0, 1}},
      {O::Boss, M::Forward, {0, 0, 0}, {0, -40, 0}, false, {0, -1}},
      {O::Boss, M::Forward, {0, 0, 0}, {0, 40, 0}, false, {0, 1}},
      {O::Boss, M::Forward, {0, 0, 0}, {0, 40, 0}, true, {0, 1}},
      {O::PlayerRed, M::Central, {0, -650, 0}, {30, -620, 0}, false, {0.7071f, 0.7071f}},
      {O::PlayerRed, M::Central, {0, -650, 0}, {30, -620, 0}, true, {-0.7071f, -0.7071f}},
      {O::Boss, M::Central, {0, 0, 0}, {100, 0, 0}, false, {1, 0}},
      {O::Boss, M::Central, {0, 0, 0}, {100, 0, 0}, true, {-1, 0}},
      {O::Boss, M::Spiral, {0, 0, 0}, {0, -50, 0}, false, {0, -1}},
      {O::Boss, M::JoinedSpiral, {0, 0, 0}, {-50, 0, 0}, true, {1, 0}},
      {O::PlayerBlue, M::Spiral, {0, 650, 0}, {0, 600, 0}, true, {0, 1}},
  };
  for (const Case& c : cases) {
    MatchWorld m;
    // Set before the shot is spawned, since the direction is checked straight after Setup with no
    // frame in between.
    m.scene.switcher->switched = c.flipped;
    Projectile* p = Spawn(m, c.owner, c.movement, c.at, Point(m, c.origin));
    SCOPED_TRACE(testing::Message() << ToString(c.movement) << " " << ToString(c.owner) << " at " << c.at.x << ","
                                    << c.at.y << (c.flipped ? " flipped" : ""));
    EXPECT_NEAR(p->Up().x, c.up.x, 1e-3f);
    EXPECT_NEAR(p->Up().y, c.up.y, 1e-3f);
    // Setup also renames the object after its owner, giving names such as "Projectile PlayerRed"
    // that other tests look for.
    EXPECT_EQ(p->game_object().name(), "Projectile " + std::string(ToString(c.owner)));
  }
}

TEST(Projectile, TemplateSpeedUnlessSetupGivesOne) {
  MatchWorld m;
  kv::GameObject* origin = Point(m, {0, -650, 0});
  Projectile* kept = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, -600, 0}, origin,
                           Projectile::kKeepTemplateSpeed);
  Projectile* set = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, -600, 0}, origin, 250.0f);
  // The 1500 comes from the template. Passing kKeepTemplateSpeed leaves it alone, and the 250
  // given to the other shot replaces it.
  EXPECT_FLOAT_EQ(kept->speed, 1500.0f);
  EXPECT_FLOAT_EQ(set->speed, 250.0f);
  EXPECT_FLOAT_EQ(set->velocity, 1.0f) << "no velocity ramp: full speed at once";
  m.Step(6);
  // Six frames at 250 units a second make 25 units, so the shot should stand at -575. A gradual
  // start would leave it short of that.
  EXPECT_NEAR(set->transform().local_position().y, -600.0f + 250.0f * 6 * kDt, 1e-2f);
  // Boss shots come out one unit taller.
  Projectile* boss = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Forward, {0, 0, 0}, origin, 0.0f);
  EXPECT_FLOAT_EQ(boss->transform().local_scale().y, boss->transform().local_scale().x + 1.0f);
}

TEST(Projectile, SpiralsCurlAroundTheirCentreAndJoinedSpiralsCircleTheLeader) {
  MatchWorld m;
  kv::GameObject* origin = Point(m, {0, 0, 0});
  Projectile* spiral = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Spiral, {0, 100, 0}, origin, 300.0f);
  m.Step(60);
  const glm::vec3 p = spiral->transform().local_position();
  // Measures the turn from straight up, where the shot started, with anticlockwise positive. That
  // is why x is negated and passed first.
  const float angle = glm::degrees(std::atan2(-p.x, p.y));
  // The turn per frame is speed times frame time divided by 20, so 300 / 60 / 20 gives 0.25
  // degrees, and 60 frames give 15.
  EXPECT_NEAR(angle, 60 * 300.0f * kDt / 20.0f, 0.2f) << "turned 0.25 degrees a frame";
  // Turning does not slow the outward flight: one second at 300 takes the radius from 100 to 400.
  EXPECT_NEAR(glm::length(glm::vec2(p)), 100.0f + 300.0f, 2.0f);

  Projectile* leader = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Central, {0, 40, 0}, origin, 200.0f);
  // The member is a child of its leader, so it is carried along while it circles. The leader also
  // serves as its origin in Setup.
  kv::GameObject* member = m.world.instantiate("Projectile Round", &leader->game_object());
  // Placed in world space, because the parent is already moving through the arena. The offset of
  // exactly (50, 0) is what the radius and turn checks below start from.
  member->transform().set_position(leader->transform().position() + glm::vec3(50, 0, 0));
  auto* joined = member->get_component<Projectile>();
  joined->Setup(ProjectileOwner::Boss, ProjectileMovement::JoinedSpiral, &leader->game_object(), 0.0f,
                kv::Color::white(), false, 200.0f, 1.0f);
  m.Step(30);
  const glm::vec3 offset = member->transform().position() - leader->transform().position();
  EXPECT_NEAR(glm::length(glm::vec2(offset)), 50.0f, 0.5f) << "circles at its distance";
  // The offset started with y = 0, so a positive y can only come from turning anticlockwise.
  EXPECT_GT(offset.y, 1.0f) << "has turned";
  // Half a second at 200 moves the leader from 40 to about 140.
  EXPECT_GT(leader->transform().local_position().y, 100.0f) << "while the leader flies out";
  // The group dies with its leader.
  leader->HitTarget();
  // Checked without a step: the leader's hit has to reach its members at once, or they could still
  // hit something in the same frame.
  EXPECT_TRUE(joined->stopDetection);
}

TEST(Projectile, HomingReaimsInItsOwnHalfThenDrifts) {
  MatchWorld m;
  auto* roster = m.world.create_object("Roster")->add_component<TestRoster>();
  kv::GameObject* origin = Point(m, {0, -650, 0});
  Projectile* lost = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {-100, -300, 0}, origin, 300.0f);
  // The roster exists but is still empty here, so homing has nothing to aim at and the shot must
  // keep its straight line.
  lost->TowardsBoss(7.0f);
  m.Step(5);
  EXPECT_FLOAT_EQ(lost->transform().local_position().x, -100.0f) << "no boss: no homing";

  Target* boss = AddTarget(m, "Boss", "Boss", {200, 200, 0});
  Target* far = AddTarget(m, "Far Boss", "Boss", {-400, 400, 0});
  // From the shot's place the first boss is about 534 units away and the far one about 802. The
  // aim checks below expect the first.
  roster->bosses = {boss, far};
  Projectile* shot = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, -300, 0}, origin, 300.0f);
  shot->TowardsBoss(1.0f);
  m.Step();
  const glm::vec3 d = shot->lastBossDirection;
  EXPECT_NEAR(d.x, 200.0f, 0.1f);
  // The straight step comes before the aim: 300 / 60 moves the shot from -300 to -295, so the
  // vector to the boss is 200 - (-295) = 495 high.
  EXPECT_NEAR(d.y, 200.0f - (-300.0f + 5.0f), 0.1f) << "aims from where it stands after its straight step";
  EXPECT_GT(shot->transform().local_position().x, 0.0f);
  // Moves the boss to the other side, so a vector kept from the last frame would still point right
  // and fail the next check.
  boss->transform().set_local_position({-200, 200, 0});
  m.Step();
  EXPECT_LT(shot->lastBossDirection.x, 0.0f) << "re-aims every frame while y < 0";
  while (shot->transform().local_position().y < 0.0f) m.Step();
  const glm::vec3 last = shot->lastBossDirection;
  // The boss moves again once the shot has reached y = 0. The exact comparison below then fails if
  // even one more aim is taken.
  boss->transform().set_local_position({300, 200, 0});
  m.Step(3);
  EXPECT_EQ(shot->lastBossDirection, last) << "past the middle it keeps its last vector";
}

TEST(Projectile, QuietZonesSkipTheScan) {
  using O = ProjectileOwner;
  // The target and the shot share the same y, so they always overlap and a missing hit can only
  // mean that the scan was skipped. Boss shots skip it from -500 to 500 with both ends included,
  // unless they are JoinedSpiral. Red's skip it at -350 and below, Blue's at 350 and above.
  struct Case {
    O owner;
    ProjectileMovement movement;
    float y;
    bool tested;
  };
  const std::vector<Case> cases = {
      {O::Boss, ProjectileMovement::Forward, 500.0f, false},   {O::Boss, ProjectileMovement::Forward, 500.5f, true},
      {O::Boss, ProjectileMovement::Forward, -500.0f, false},  {O::Boss, ProjectileMovement::Forward, -500.5f, true},
      {O::Boss, ProjectileMovement::JoinedSpiral, 0.0f, true}, {O::PlayerRed, ProjectileMovement::Forward, -350.0f, false},
      {O::PlayerRed, ProjectileMovement::Forward, -349.0f, true}, {O::PlayerBlue, ProjectileMovement::Forward, 350.0f, false},
      {O::PlayerBlue, ProjectileMovement::Forward, 349.0f, true},
  };
  for (const Case& c : cases) {
    MatchWorld m;
    Target* target = AddTarget(m, "Target", "Player", {0, c.y, 0});
    Spawn(m, c.owner, c.movement, {0, c.y, 0}, Point(m, {0, 0, 0}));
    // One frame is enough, because the default speed of 0 keeps the shot on the boundary value
    // being tested.
    m.Step();
    EXPECT_EQ(target->hits, c.tested ? 1 : 0) << ToString(c.owner) << " at " << c.y;
  }
}

TEST(Projectile, ScanFiltersOwnSideAndHitsEveryOverlap) {
  MatchWorld m;
  m.PlaceShips();
  // The ship's own collider has to be listed, or the check that Red never hits itself would prove
  // nothing.
  m.scene.colliders->AddCollider(m.scene.red->coll);
  // A Red shot over its own ship and a boss at once: only the boss counts,
  // and both overlapping targets are told in one frame.
  m.scene.red->game_object().transform().set_local_position({0, 100, 0});
  Target* a = AddTarget(m, "Boss A", "Boss", {0, 100, 0});
  // Both boxes are 60 wide, so this one spans x from -10 to 50 and the first from -30 to 30. The
  // shot at x = 0 lies in both.
  Target* b = AddTarget(m, "Boss B", "Boss", {20, 100, 0});
  Projectile* shot = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, 100, 0}, Point(m, {0, -650, 0}));
  m.Step();
  EXPECT_EQ(a->hits, 1);
  // The first target's GetHit already ends the shot's detection, yet the second must still be
  // told: the stop applies to later frames, not to the rest of this scan.
  EXPECT_EQ(b->hits, 1);
  EXPECT_TRUE(m.mode->events.empty()) << "never its own ship";
  EXPECT_TRUE(shot->stopDetection);
  // Boss shots never hit bosses.
  Projectile* bossShot = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Forward, {0, 100, 0}, Point(m, {0, 0, 0}));
  bossShot->transform().set_local_position({0, 100, 0});
  m.Step();
  EXPECT_EQ(a->hits, 1);
  EXPECT_FALSE(bossShot->stopDetection);
}

TEST(Projectile, BestPerformanceTestsEverySecondFrameAndShotsLeaveTheArena) {
  MatchWorld m;
  kv::GameObject* object = m.world.create_object("Target", m.scene.arena);
  object->set_tag("Boss");
  auto* box = object->add_component<kv::BoxCollider>();
  box->set_size({1000, 1000});
  // A Target would end the shot at its first overlap, and the number of scans could not be
  // counted.
  auto* target = object->add_component<PassThrough>();  // it overlaps without taking the shot
  target->opponentTags = {"Projectile_Boss", "Projectile_Player_R", "Projectile_Player_B"};
  m.scene.colliders->AddCollider(box);
  Projectile* p = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, 0, 0}, Point(m, {0, -650, 0}));
  p->bestPerformance = true;
  m.Step(10);
  // With bestPerformance the scan runs every second frame, so ten frames give five overlaps.
  EXPECT_EQ(target->overlaps, 5);

  for (glm::vec3 at : {glm::vec3(0, 1150.5f, 0), glm::vec3(-651, 0, 0), glm::vec3(0, -1151, 0)}) {
    Projectile* out = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Forward, at, Point(m, {0, 0, 0}));
    // Taken before stepping, since the Ref turns empty when the object is destroyed, while the raw
    // pointer must not be used after that.
    const kv::Ref<kv::GameObject> object = &out->game_object();
    m.Step(2);
    EXPECT_FALSE(object) << at.x << "," << at.y;
  }
  // Together with the 1150.5 above, this pins the limit: a shot is removed only once it is beyond
  // 1150, not on it.
  Projectile* in = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Forward, {0, 1150, 0}, Point(m, {0, 0, 0}));
  const kv::Ref<kv::GameObject> stays = &in->game_object();
  m.Step(2);
  EXPECT_TRUE(stays) << "the edge itself is inside";
}

TEST(Projectile, ShatterBreaksInARingFromItsOrigin) {
  // The wait before a shot breaks grows with the square of its distance from the ring's centre:
  // (distance / 1000) squared seconds fits all three rows, as 500 gives 0.25. Near shots therefore
  // break first and the ring spreads outwards.
  struct Case {
    float distance;
    float delay;
  };
  for (const Case& c : std::vector<Case>{{1000.0f, 1.0f}, {500.0f, 0.25f}, {0.0f, 0.0f}}) {
    MatchWorld m;
    Projectile* p = Spawn(m, ProjectileOwner::Boss, ProjectileMovement::Forward, {0, 600, 0}, Point(m, {0, 0, 0}), 0.0f);
    kv::SpriteRenderer* body = p->projectileSprites[0].get();
    kv::SpriteRenderer* pieces = p->shatter->spriteRenderer;
    const kv::Ref<kv::GameObject> object = &p->game_object();
    // The centre is put straight below the shot at the wanted distance, so a distance of 1000
    // places it at y = -400.
    p->Explode({0.0f, 600.0f - c.distance, 0.0f}, true);
    EXPECT_TRUE(p->stopDetection);
    EXPECT_FALSE(p->stopMovement) << "a shattering shot flies on until it breaks";
    int frames = 0;
    // The shot counts as broken when its body sprite is switched off. The cap of 200 frames keeps
    // a shot that never breaks from hanging the test. The object is tested first because body dies
    // with it.
    while (object && body->enabled() && frames < 200) {
      m.Step();
      ++frames;
    }
    SCOPED_TRACE(testing::Message() << "distance " << c.distance);
    // Frames are whole and the break falls on one of them, so the measured time may be off by up
    // to one and a half.
    EXPECT_NEAR(frames * kDt, c.delay, kDt * 1.5f);
    // Must stop the test here on failure, since pieces points into the object and would dangle if
    // it were gone.
    ASSERT_TRUE(object);
    EXPECT_TRUE(pieces->enabled()) << "the shatter animation plays";
    m.Step(20);
    EXPECT_FALSE(object) << "its end destroys the shot";
  }
}

TEST(Projectile, HitAnimationShowsEachFrameInTurnThenDestroysTheShot) {
  MatchWorld m;
  Projectile* p = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, 0, 0}, Point(m, {0, -650, 0}));
  ProjectileHit* hit = p->projectileHit.get();
  // Four sprites over one second last 15 frames each. The samples at 5, 20, 35 and 50 below fall
  // well inside each span, so a start one frame early or late does not matter.
  hit->projectileHitSprites = {{"shot_hit", 0}, {"shot_hit", 1}, {"shot_hit", 2}, {"shot_hit", 3}};
  hit->animationLength = 1.0f;
  const kv::Ref<kv::GameObject> object = &p->game_object();
  p->HitTarget();
  EXPECT_TRUE(p->stopMovement);
  EXPECT_FALSE(p->projectileSprites[0]->enabled()) << "the shot is hidden at once";
  std::vector<int> frames;
  for (int i = 0; i < 70 && object; ++i) {
    m.Step();
    // The object is tested before hit is touched, because the component is destroyed with the shot
    // when the animation ends.
    if (object && hit->spriteRenderer->enabled()) frames.push_back(hit->spriteRenderer->frame);
  }
  EXPECT_FALSE(object);
  ASSERT_GE(frames.size(), 58u);
  EXPECT_EQ(frames[5], 0);
  EXPECT_EQ(frames[20], 1) << "0.25 s a frame";
  EXPECT_EQ(frames[35], 2);
  EXPECT_EQ(frames[50], 3);
}

// A versus weapon that records its presses.
class RecordingVS : public Weapon_VS {
 public:
  std::vector<bool> shots;
  // A forced press skips the reload check. Either way the counter goes back to zero, so the next
  // ordinary press has to wait, and the list keeps whether each shot was forced as well as how
  // many there were.
  void Shoot(bool forced) override {
    if (forced || CanShoot()) {
      reloadCounter = 0.0f;
      shots.push_back(forced);
    }
  }
};

// A match whose red ship carries one recording versus weapon on each side. The world is declared
// first because the manager pointer is initialised from it.
struct Armoury {
  MatchWorld m;
  WeaponManager* manager;
  RecordingVS* left;
  RecordingVS* right;
  Armoury() : manager(m.scene.redWeapons) {
    left = m.scene.red->game_object().add_component<RecordingVS>();
    right = m.scene.red->game_object().add_component<RecordingVS>();
    manager->weapons_versus_L = {left};
    manager->weapons_versus_R = {right};
    m.Step();
  }
};

// Counts direct children of the projectile parent by exact name, so it sees the shots in the
// scene, unlike ProjectileManager's list, which keeps entries for destroyed ones.
int ShotsOf(MatchWorld& m, const char* name) {
  int n = 0;
  for (kv::GameObject* shot : m.scene.projectiles->children()) n += shot->name() == name;
  return n;
}

TEST(WeaponManager, DefaultGunFiresOneShotPerFrameAtMost) {
  MatchWorld m;
  m.PlaceShips();
  // Lets a step of half a second through in full, where a lower cap on frame time would shorten
  // it.
  m.world.time().maximum_delta_time = 1.0f;
  m.Step();
  Weapon_Default& gun = *m.scene.redGun;
  // Set after the first step, because that step multiplies reload times by the global factor.
  gun.reloadTime = 0.3f;
  m.scene.redWeapons->AllowShoot();
  ASSERT_TRUE(gun.isActivated);
  for (int i = 0; i < 4; ++i) {
    m.world.step(0.5f);
    // Four frames of 0.5 seconds would be enough for six reloads of 0.3, but each frame may fire
    // only once, so the count follows the frames.
    EXPECT_EQ(gun.currentID, i + 1) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(gun.reloadCounter, 0.0f) << "the remainder is dropped";

  // After a reset the first shot comes a full reload time later.
  gun.reloadTime = 0.5f;
  m.scene.red->ResetWeapon();
  // 29 frames are about 0.483 seconds, just short of the reload time of 0.5. Two more make 0.517
  // and release the fifth shot.
  m.Step(29);
  EXPECT_EQ(gun.currentID, 4);
  m.Step(2);
  EXPECT_EQ(gun.currentID, 5);

  const auto& listed = ProjectileManager::Instance()->projectiles;
  ASSERT_EQ(listed.size(), 5u);
  Projectile* last = listed.back().get();
  ASSERT_NE(last, nullptr);
  // Ids start at zero and currentID is the next one to give out, so the fifth shot has id 4.
  EXPECT_EQ(last->id, 4);
  EXPECT_FLOAT_EQ(last->damage, 0.95f);
  EXPECT_EQ(last->game_object().tag(), "Projectile_Player_R");
  EXPECT_EQ(last->game_object().name(), "Projectile PlayerRed");
  EXPECT_EQ(last->projectileSprites[0]->color.to_rgba32(), m.scene.content.red.shotColor.to_rgba32());
  EXPECT_EQ(last->origin.get(), &m.scene.red->game_object());
  EXPECT_GE(ShotsOf(m, "Projectile PlayerRed"), 1) << "the last one still flies";

  m.scene.redWeapons->StopShoot();
  // A full second is two reload times, enough for a gun that was still active to fire again.
  m.Step(60);
  EXPECT_EQ(gun.currentID, 5);
}

TEST(WeaponManager, ReloadFactorsMultiply) {
  MatchWorld m;
  auto* second = m.scene.blue->game_object().add_component<Weapon_Default>();
  second->reloadTime = 1.0f;
  m.scene.blueWeapons->weapons.emplace_back(second);
  GlobalWeaponReloadTime::Instance()->reloadTime = 0.5f;
  // Read before the step that applies the factor, so that the result can be compared with the
  // starting value.
  const float base = m.scene.redGun->reloadTime;
  m.Step();
  EXPECT_FLOAT_EQ(m.scene.redGun->reloadTime, base * 0.5f);
  EXPECT_FLOAT_EQ(second->reloadTime, 0.5f);

  // Back to 1 so that the upgrades can be checked on their own, without the global factor already
  // applied.
  second->reloadTime = 1.0f;
  for (int i = 0; i < 3; ++i) m.scene.blueWeapons->Upgrade();
  second->Upgrade();
  // Each manager upgrade multiplies the reload time by 0.92 and the weapon's own by 0.9: 0.92
  // cubed is 0.7787, and times 0.9 that makes 0.7008.
  EXPECT_NEAR(second->reloadTime, 0.92f * 0.92f * 0.92f * 0.9f, 1e-5f);
  EXPECT_NEAR(second->reloadTime, 0.70f, 0.005f);
  // Only the weapon's own upgrade raises its level; the manager's three change the reload time
  // alone.
  EXPECT_EQ(second->upgradeLevel, 1);
}

TEST(WeaponManager, VersusFactorAppliesToVersusWeaponsAndToOnlineShips) {
  for (bool online : {false, true}) {
    MatchWorld m;
    GlobalWeaponReloadTime::Instance()->reloadTime_VS = 0.5f;
    // With the ordinary factor at 1, any change in the gun's reload time must come from the versus
    // factor.
    GlobalWeaponReloadTime::Instance()->reloadTime = 1.0f;
    auto* vs = m.scene.red->game_object().add_component<RecordingVS>();
    m.scene.redWeapons->weapons_versus_L = {vs};
    m.scene.redWeapons->isOnline = online;
    const float gun = m.scene.redGun->reloadTime;
    m.Step();
    EXPECT_FLOAT_EQ(vs->reloadTime, 0.5f);
    EXPECT_FLOAT_EQ(m.scene.redGun->reloadTime, online ? gun * 0.5f : gun);
  }
}

TEST(WeaponManager, SelectionAndActivation) {
  Armoury a;
  WeaponManager& w = *a.manager;
  auto* first = a.m.scene.red->game_object().add_component<Weapon_Default>();
  auto* later = a.m.scene.red->game_object().add_component<Weapon_Default>();
  // Both weapons share an id on purpose, to settle which one a lookup returns.
  first->id = later->id = 7;
  w.weapons.emplace_back(first);
  w.weapons.emplace_back(later);
  w.AllowShoot();
  w.SelectWeapon(7);
  EXPECT_EQ(w.selectedWeapon.get(), later) << "the last match wins";
  EXPECT_FALSE(w.canShoot) << "choosing stops firing";
  // An id that matches no weapon leaves the earlier choice in place.
  w.SelectWeapon(99);
  EXPECT_EQ(w.selectedWeapon.get(), later);

  // Needed again because SelectWeapon has just switched firing off.
  w.AllowShoot();
  EXPECT_TRUE(later->isActivated);
  EXPECT_FALSE(a.left->isActivated);
  w.StopShoot();
  w.isVersus = true;
  w.AllowShoot();
  EXPECT_TRUE(a.left->isActivated);
  EXPECT_TRUE(a.right->isActivated);
  EXPECT_FALSE(later->isActivated) << "versus leaves the boss-fight weapon alone";
  a.left->reloadCounter = 0.7f;
  w.ResetWeapon();
  EXPECT_FLOAT_EQ(a.left->reloadCounter, 0.0f);
  w.StopShoot();
  // Stopping clears the versus pair as well as the selected weapon, whichever mode is on.
  EXPECT_FALSE(a.left->isActivated || a.right->isActivated || later->isActivated);
}

TEST(WeaponManager, VersusPressesFireWhenReadyAndOnlineSendsOnlyThoseThatFired) {
  Armoury a;
  WeaponManager& w = *a.manager;
  std::vector<bool> sent;
  // Stands in for the network: it notes the side of each press that the manager passes on, true
  // for left.
  w.sendShootVS = [&](bool isLeft) { sent.push_back(isLeft); };
  w.isOnline = true;
  // Well past any wait, so the left weapon is ready and the empty result below is due to canShoot
  // alone.
  a.left->reloadCounter = 5.0f;
  w.ShootVS(true);
  EXPECT_TRUE(a.left->shots.empty()) << "nothing while firing is not allowed";
  EXPECT_TRUE(sent.empty());

  w.canShoot = true;
  w.ShootVS(true);
  // The one entry is false because a press on this device is not forced and has to pass the reload
  // check.
  EXPECT_EQ(a.left->shots, std::vector<bool>{false});
  EXPECT_EQ(sent, std::vector<bool>{true});
  w.ShootVS(true);  // still reloading: pressed, not fired, not sent
  EXPECT_EQ(a.left->shots.size(), 1u);
  EXPECT_EQ(sent.size(), 1u);

  w.canShoot = false;
  // A press from the other device arrives as forced, so it fires even though canShoot is false
  // here. The shooter's own device has already decided that the shot happened.
  w.ShootVS_Other(false);
  EXPECT_EQ(a.right->shots, std::vector<bool>{true}) << "the other device's press fires regardless";

  kv::GameObject* timer = a.m.world.create_object("Cooldown");
  // Only the first timer is given, and it goes to the left weapon; the right one must stay
  // without.
  w.SetVSCooldowns(true, timer, nullptr, nullptr, nullptr);
  EXPECT_EQ(a.left->cooldown.get(), timer);
  EXPECT_FALSE(a.right->cooldown);
}

TEST(WeaponManager, VersusChoiceShowsTheIcon) {
  Armoury a;
  WeaponManager& w = *a.manager;
  a.left->id = 3;
  kv::GameObject* slot = a.m.world.create_object("Icon Slot");
  w.versusIconLeft = slot;
  kv::GameObject* icon = a.m.world.create_object("Weapon Icon");
  w.SelectWeapon_VS(3, true, icon);
  // Choosing the same weapon twice must not stack icons in the slot. The step that follows gives
  // the replaced one a frame to go before the children are counted.
  w.SelectWeapon_VS(3, true, icon);
  a.m.Step();
  EXPECT_EQ(w.selectedVSWeapon_L.get(), a.left);
  ASSERT_EQ(slot->child_count(), 1u) << "the old icon is replaced";
  EXPECT_EQ(slot->child(0)->transform().local_position(), glm::vec3(0, 22, 0));
  EXPECT_EQ(slot->child(0)->transform().local_scale(), glm::vec3(0.5f, 0.5f, 1.0f));
}

}  // namespace

namespace {

TEST(ProjectileManager, ListsEachShotOnceAndOutlivesThem) {
  MatchWorld m;
  Projectile* p = Spawn(m, ProjectileOwner::PlayerRed, ProjectileMovement::Forward, {0, 0, 0}, Point(m, {0, -650, 0}));
  ProjectileManager& list = *ProjectileManager::Instance();
  list.AddProjectile(p);
  list.AddProjectile(p);
  // Duplicates and null are both ignored, so callers need not check before adding.
  list.AddProjectile(nullptr);
  ASSERT_EQ(list.projectiles.size(), 1u);
  p->Delete();
  m.Step();
  // The entry stays after its shot is destroyed. Anything that walks the list must therefore test
  // each Ref, as the later tests do.
  ASSERT_EQ(list.projectiles.size(), 1u);
  EXPECT_FALSE(list.projectiles[0]) << "a destroyed shot reads as empty";
}

}  // namespace

namespace {

TEST(Projectile, FiringSoundPerOwner) {
  MatchWorld m;
  // A reference to the recorder's own list, so sounds played later show up in it.
  const std::vector<match_test::RecordingSound::Heard>& heard = m.Sounds().heard;
  for (ProjectileOwner owner : {ProjectileOwner::Boss, ProjectileOwner::PlayerBlue}) {
    kv::GameObject* object = m.world.instantiate("Projectile Round", m.scene.projectiles);
    auto* p = object->get_component<Projectile>();
    // The sound fields are filled in before Setup because the sound plays during that call: no
    // frame is stepped before the checks.
    p->hasAudioSource = true;
    p->bossAudio = "boss_shot";
    p->playerAudio = "player_shot";
    p->Setup(owner, ProjectileMovement::Forward, nullptr, 0.0f, kv::Color::white(), true, -999.0f, 1.0f);
  }
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].clip, "boss_shot");
  EXPECT_FLOAT_EQ(heard[0].volume, 0.85f);
  EXPECT_EQ(heard[1].clip, "player_shot");
  EXPECT_FLOAT_EQ(heard[1].volume, 1.0f);
  EXPECT_FLOAT_EQ(heard[1].pitch, 1.1f);
}

}  // namespace

namespace {

TEST(Projectile, AfterThePlayerSwitchShotsStillFlyTowardsTheMiddle) {
  MatchWorld m;
  m.PlaceShips();
  m.scene.switcher->switchTime = 0.1f;
  m.scene.switcher->StartCounter();
  while (!m.scene.switcher->switched) m.Step();
  // Set once the sides have changed, so the rest of the test runs with the switcher inactive.
  m.scene.switcher->isActive = false;
  ASSERT_TRUE(m.scene.switcher->switched);
  EXPECT_GT(m.scene.red->transform().position().y, 0.0f) << "Red is at the top of the screen now";

  // 0.05 seconds is three frames, so the four steps below give each gun time for at least one
  // shot.
  m.scene.redGun->reloadTime = 0.05f;
  m.scene.blueGun->reloadTime = 0.05f;
  m.scene.redWeapons->AllowShoot();
  m.scene.blueWeapons->AllowShoot();
  m.Step(4);
  ASSERT_FALSE(ProjectileManager::Instance()->projectiles.empty());
  std::vector<std::pair<Projectile*, float>> shots;
  for (const auto& ref : ProjectileManager::Instance()->projectiles)
    if (Projectile* p = ref.get()) shots.emplace_back(p, p->transform().local_position().y);
  m.Step(3);
  int red = 0, blue = 0;
  for (auto [p, y] : shots) {
    // Local position is measured in the arena's plane, which turns with the switch. Red's ship is
    // at the top in world space, yet its shots still gain local y.
    const float now = p->transform().local_position().y;
    if (p->projectileOwner == ProjectileOwner::PlayerRed) {
      EXPECT_GT(now, y) << "Red's shots still climb in the arena's own plane";
      ++red;
    } else {
      EXPECT_LT(now, y);
      ++blue;
    }
  }
  // Without these counts the loop above would pass even if one side had fired nothing.
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
}

TEST(Projectile, InATwoPlayerBossFightAPlayersShotFadesBeforeTheOtherShip) {
  // Of the three modes only the boss fight with two players fades its shots. In solo and in versus
  // they must reach the other ship's place at full strength.
  struct Case {
    bool solo;
    bool versus;
    bool fades;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    MatchWorld m;
    m.PlaceShips();
    m.mode->solo = c.solo;
    m.scene.redWeapons->isVersus = c.versus;
    m.scene.blueWeapons->isVersus = c.versus;
    m.Step();
    // Comes after the step that scales reload times, and is long enough that neither gun fires by
    // itself. The two SpawnProjectile calls then account for exactly two shots.
    for (Weapon_Default* gun : {m.scene.redGun, m.scene.blueGun}) gun->reloadTime = 10.0f;
    m.scene.redWeapons->AllowShoot();
    m.scene.blueWeapons->AllowShoot();
    m.Step();
    m.scene.redGun->SpawnProjectile();
    m.scene.blueGun->SpawnProjectile();
    std::vector<kv::Ref<Projectile>> shots;
    // Copies the Refs, so that each one reads as empty once its shot is gone and can be skipped in
    // the loop.
    for (const auto& ref : ProjectileManager::Instance()->projectiles) shots.push_back(ref);
    ASSERT_EQ(shots.size(), 2u);
    m.scene.redWeapons->StopShoot();
    m.scene.blueWeapons->StopShoot();
    float faded = 1.0f;
    float furthest = 0.0f;  // past the middle, along each shot's flight
    for (int f = 0; f < 240; ++f) {
      m.Step();
      for (const auto& ref : shots) {
        Projectile* p = ref.get();
        if (p == nullptr) continue;
        const float y = p->transform().local_position().y;
        // Red flies up and Blue down, so Blue's y is negated and one set of limits serves both.
        const float along = p->projectileOwner == ProjectileOwner::PlayerRed ? y : -y;
        furthest = std::max(furthest, along);
        if (along < 150.0f) {
          EXPECT_FLOAT_EQ(p->projectileSprites[0]->color.a, 1.0f) << "full strength where the bosses are";
        }
        // Keeps the lowest alpha seen, because a faded shot may be destroyed before the loop ends
        // and could not be read then.
        faded = std::min(faded, p->projectileSprites[0]->color.a);
      }
    }
    // The near edge of the other ship: its place at 650 less half the height of its collider.
    const float otherShipEdge = 650.0f - 0.5f * m.scene.blue->coll->size().y;
    if (c.fades) {
      EXPECT_LT(furthest, otherShipEdge - 100.0f) << "gone well before the other ship";
      EXPECT_LT(faded, 0.5f) << "faded on the way out";
      EXPECT_FALSE(shots[0] || shots[1]);
    } else {
      EXPECT_GT(furthest, otherShipEdge) << (c.solo ? "solo" : "versus") << ": the shot flies on";
      EXPECT_FLOAT_EQ(faded, 1.0f);
    }
  }
}

}  // namespace
