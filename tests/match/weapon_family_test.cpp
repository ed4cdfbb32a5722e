/*
 * Plays the weapons inside a full match world and compares their shots, timing and damage with the
 * content and with fixed numbers. Most tests follow one path: build a world, register the ships as
 * hittable, select a weapon by id through the ship's manager, allow shooting, step, then look at
 * the children of the projectiles object. Several tests write reload counters or ship positions
 * directly to reach a moment without waiting for it, so the number of steps after such a write
 * matters. The remaining tests feed broken JSON to the content parsers and check that the message
 * leads to the faulty value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Entity.h"
#include "engine/animator.h"
#include "economy/Spaceship.h"
#include "economy/SpaceshipManager.h"
#include "engine/random.h"
#include "match_fixture.h"
#include "modes/Collectable_Disc.h"
#include "players/Player.h"
#include "weapons/Barrier.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"
#include "weapons/WeaponManager.h"
#include "weapons/Projectile_Weapon_BallBouncer.h"
#include "weapons/Weapon_BallBouncer.h"
#include "weapons/Weapon_BarrierMaker.h"
#include "weapons/Weapon_ChargedShot.h"
#include "weapons/Weapon_DiscLauncher.h"
#include "weapons/Weapon_RapidShots.h"
#include "weapons/Snowball_Weapon.h"
#include "backend/EventManager.h"
#include "backend/GameEvent_Christmas.h"
#include "engine/canvas_group.h"
#include "engine/text.h"

namespace {

using match_test::kDt;
using match_test::MatchWorld;

using match_test::DamageTarget;
using match_test::RegisterShips;

// A target across the whole middle of the arena.
DamageTarget* AddTarget(MatchWorld& m) { return match_test::AddDamageTarget(m, {0.0f, 0.0f}, {1000.0f, 300.0f}); }

// Selects by id and returns the manager's own weapon, which the caller must not delete. The result
// is null when that id is not a W, which is why several tests assert on it first.
template <class W>
W* Selected(WeaponManager* manager, int id) {
  manager->SelectWeapon(id);
  return dynamic_cast<W*>(manager->selectedWeapon.get());
}

// Leaves out shots that have stopped detecting hits and objects already being destroyed, both of
// which can still be children for a while. The pointers are good only until a later step removes a
// shot, so tests fetch a new list after stepping.
std::vector<Projectile*> LiveShots(MatchWorld& m) {
  std::vector<Projectile*> shots;
  for (kv::GameObject* child : m.scene.projectiles->children())
    if (auto* p = child->get_component<Projectile>(); p != nullptr && !p->stopDetection && !child->is_destroying())
      shots.push_back(p);
  return shots;
}

// Counts by the start of the name, so it also finds objects that carry no Projectile, such as
// barriers.
int CountUnder(MatchWorld& m, const char* name) {
  int n = 0;
  for (kv::GameObject* child : m.scene.projectiles->children())
    if (child->name().starts_with(name) && !child->is_destroying()) ++n;  // copies end in "(Clone)"
  return n;
}


// Every weapon of the content, on each ship of the content flown by Red and
// by Blue, fires for 30 game seconds while its ship sweeps the arena as a
// player would; its damage per second on a target across the middle stays
// in the band the content states, and once firing stops every shot, barrier
// and disc it made is gone.
TEST(WeaponFamily, EveryWeaponOnEveryShipFiresThirtySecondsWithinItsBand) {
  // Serves only to read the lists of weapons and ships, which are copied out. Each combination
  // below gets a new world, so no damage, shot or random state carries over from one to the next.
  MatchWorld probe;
  const auto weapons = probe.scene.weapons.weapons;
  const auto ships = probe.scene.ships.ships;
  ASSERT_GE(weapons.size(), 9u);
  ASSERT_GE(ships.size(), 20u);
  for (const auto& w : weapons) {
    // The start values lie outside any expected result, so the first ship measured replaces both.
    float lowest = 1e9f, highest = 0.0f;
    for (const auto& body : ships) {
      for (bool isRed : {true, false}) {
        MatchWorld m;
        m.mode->solo = isRed;
        RegisterShips(m);
        DamageTarget* target = AddTarget(m);
        Player* ship = isRed ? m.scene.red : m.scene.blue;
        SpaceshipManager* bodies = isRed ? m.scene.redShips : m.scene.blueShips;
        WeaponManager* manager = isRed ? m.scene.redWeapons : m.scene.blueWeapons;
        SCOPED_TRACE(w.name + " on " + body.name + (isRed ? " (Red)" : " (Blue)"));
        const Spaceship* shown = bodies->Body(body.id);
        ASSERT_NE(shown, nullptr);
        // The offsets and the collider size come from the body itself, so the ship flies with the
        // muzzle position and hit box that belong to it. Both can change how many shots land.
        bodies->SelectSpaceship({body.id, body.speed, body.size},
                                {body.id, shown->offsetWidth, shown->offsetHeight, shown->colliderX, shown->colliderY});
        ASSERT_TRUE(shown->game_object().active_self());
        m.Step(2);
        // Counted once the body is in place but before the weapon is selected, so anything the
        // weapon creates and leaves behind shows up in the last check.
        const std::size_t before = m.world.object_count();
        manager->SelectWeapon(w.id);
        ASSERT_EQ(manager->selectedWeapon->id, w.id);
        manager->AllowShoot();
        // Thirty seconds of game time, whatever the time scale of the match.
        const double start = m.world.time().time;
        while (m.world.time().time - start < 30.0) {
          // A slow sweep from wall to wall and back, about every 6 s.
          const float x = 400.0f * std::sin(static_cast<float>(m.world.time().time - start) * 1.05f);
          // Only x changes; height and depth stay as the ship has them. At 1.5 s the sine of 1.575
          // is almost 1, so the ship is near x = 400.
          glm::vec3 p = ship->transform().local_position();
          ship->transform().set_local_position({x, p.y, p.z});
          m.Step();
        }
        // The average over the whole run, pauses for reloading included: 75 points of damage would
        // give 2.5 per second.
        const float dps = target->damage / 30.0f;
        EXPECT_GE(dps, w.dpsMin);
        EXPECT_LE(dps, w.dpsMax);
        lowest = std::min(lowest, dps);
        highest = std::max(highest, dps);
        manager->StopShoot();
        // Four seconds for shots, barriers and discs to end by themselves before the counts are
        // taken.
        m.Step(4 * 60);
        // Stopping leaves a ball in play; the scene's end takes it.
        if (auto* ball = dynamic_cast<Weapon_BallBouncer*>(manager->selectedWeapon.get()); ball && ball->currentBall) {
          // The step after the destroy lets the removal take effect, so the ball is out of both
          // counts below.
          m.world.destroy(&ball->currentBall->game_object());
          m.Step();
        }
        EXPECT_EQ(m.scene.projectiles->children().size(), 0u) << "shots, barriers or discs left behind";
        EXPECT_EQ(m.world.object_count(), before);
      }
    }
    // Printed for passing weapons too, so the measured range can be compared with the band when
    // the content is tuned.
    std::printf("%-8s %.2f..%.2f dps over %zu ships (band %.1f..%.1f)\n", w.name.c_str(), lowest, highest,
                ships.size(), w.dpsMin, w.dpsMax);
  }
}

// Follows the cycle of three volleys through four reloads, the fourth showing that it starts over.
TEST(WeaponFamily, BarrierMakerFiresFrontPairThenSidePairThenRaisesABarrier) {
  MatchWorld m;
  RegisterShips(m);
  auto* maker = Selected<Weapon_BarrierMaker>(m.scene.redWeapons, 6);
  ASSERT_NE(maker, nullptr);
  m.scene.redWeapons->AllowShoot();
  // Volleys only when the test says: the reload is far away between them.
  maker->reloadTime = 100.0f;
  auto reloadOnce = [&] {
    // Half a step short of full, so exactly the next step crosses the reload time: 100 - 1/120 +
    // 1/60 is just above 100. One volley follows, and the next is again 100 s away.
    maker->reloadCounter = maker->reloadTime - kDt / 2;
    m.Step();
  };
  reloadOnce();
  std::vector<Projectile*> front = LiveShots(m);
  ASSERT_EQ(front.size(), 2u);
  for (Projectile* p : front) EXPECT_EQ(p->projectileMovement, ProjectileMovement::Forward);
  EXPECT_NEAR(std::abs(front[0]->transform().position().x - front[1]->transform().position().x), 36.0f, 3.0f)
      << "the front pair's offsets";
  m.Step(30);  // the pair has left the spawn point
  reloadOnce();
  int central = 0;
  // Adds 1 for each shot that moves in the Central way, so front shots still in flight do not
  // disturb the count.
  for (Projectile* p : LiveShots(m)) central += p->projectileMovement == ProjectileMovement::Central;
  EXPECT_EQ(central, 2);
  // The barrier volley is recognised by this number staying the same while a Barrier object
  // appears.
  const std::size_t shots = LiveShots(m).size();
  reloadOnce();
  EXPECT_EQ(LiveShots(m).size(), shots) << "the third volley is a barrier, no shot";
  ASSERT_EQ(CountUnder(m, "Barrier"), 1);
  m.Step(30);
  reloadOnce();
  // The first barrier is only about half a second old and still stands, so a count of 1 means that
  // the fourth volley raised no second one.
  EXPECT_EQ(CountUnder(m, "Barrier"), 1);
  // The phase names the volley to come, so Side is what it reads right after a front pair.
  EXPECT_EQ(maker->attackPhase, AttackPhase::Side) << "the fourth volley was the front pair again";
}

// Puts a barrier into the arena without a weapon. It steps once before returning, so the barrier
// has already lived one frame, and the step counts of the tests allow for that.
Barrier* RaiseBarrier(MatchWorld& m) {
  kv::GameObject* object = m.world.instantiate("Barrier", m.scene.projectiles);
  object->transform().set_local_position({0.0f, -530.0f, 0.0f});
  m.Step();
  return object->get_component<Barrier>();
}

// Compares addresses, so it finds this very box and not one of the same size or place.
bool Registered(MatchWorld& m, kv::BoxCollider* box) {
  for (const auto& e : m.scene.colliders->GetColliders())
    if (e.get() == box) return true;
  return false;
}

TEST(WeaponFamily, BarrierLastsTwoSecondsOrStopsOneBossShotAndGoes) {
  {
    MatchWorld m;
    Barrier* barrier = RaiseBarrier(m);
    ASSERT_NE(barrier, nullptr);
    EXPECT_TRUE(Registered(m, barrier->coll));
    // With the step inside RaiseBarrier this makes about 115 of the 120 steps in two seconds. The
    // ten steps that follow go past the limit.
    m.Step(static_cast<int>(1.9f / kDt));
    EXPECT_TRUE(Registered(m, barrier->coll)) << "still up before 2 s";
    m.Step(10);
    EXPECT_FALSE(Registered(m, barrier->coll)) << "gone at 2 s";
    // The box leaves the registry first and the object follows later, so these steps let the
    // closing animation run out.
    m.Step(20);
    EXPECT_EQ(CountUnder(m, "Barrier"), 0) << "deleted at the end of its Disappear";
  }
  {
    MatchWorld m;
    Barrier* barrier = RaiseBarrier(m);
    // Together with the step in RaiseBarrier this is 60 steps, one second, so the barrier cannot
    // be going because its time is up.
    m.Step(59);
    kv::GameObject* shot = m.world.instantiate("Projectile Boss Round", m.scene.projectiles);
    shot->set_tag("Projectile_Boss");
    // Starts 15 units above the barrier's position, so three steps are enough for the two to meet.
    shot->transform().set_local_position({0.0f, -515.0f, 0.0f});
    auto* p = shot->get_component<Projectile>();
    p->Setup(ProjectileOwner::Boss, ProjectileMovement::Forward, m.scene.arena, -515.0f, kv::Color::white(), false,
             300.0f, 1.0f);
    m.Step(3);
    EXPECT_TRUE(p->stopDetection) << "the barrier stopped the shot";
    EXPECT_FLOAT_EQ(p->speed, 0.0f);
    EXPECT_FALSE(Registered(m, barrier->coll)) << "and went at once, at 1 s";
    EXPECT_LE(barrier->disappearCounter, -99.0f);
  }
}

TEST(WeaponFamily, DiscsLandBesideTheShipAndTheLandingSideFollowsTheEdges) {
  MatchWorld m;
  auto* launcher = Selected<Weapon_DiscLauncher>(m.scene.redWeapons, 8);
  ASSERT_NE(launcher, nullptr);
  // A fixed seed makes the 400 draws, and so the two counts at the end, the same on each run.
  m.world.random().set_seed(7);
  int beyond = 0, left = 0;
  for (int i = 0; i < 400; ++i) {
    const float atZero = launcher->LandingX(0.0f);
    EXPECT_GE(atZero, 110.0f);
    EXPECT_LE(atZero, 480.0f);
    const float at400 = launcher->LandingX(400.0f);
    // To the left, a disc lands at least 110 units away, as it does from 0: 400 - 110 = 290. To
    // the right, only 480 to 510 is allowed, so a landing at 350, for example, fails.
    const bool isLeft = at400 >= -480.0f && at400 <= 290.0f;
    const bool isBeyond = at400 >= 480.0f && at400 <= 510.0f;
    EXPECT_TRUE(isLeft || isBeyond) << at400;
    left += isLeft;
    beyond += isBeyond;
  }
  // The limits are loose on purpose of chance: out of 400 draws each side needs more than a
  // quarter, which shows that both cases are really reached.
  EXPECT_GT(left, 100) << "reaches above 480 throw left";
  EXPECT_GT(beyond, 100) << "shorter reaches land past the right edge";
}

TEST(WeaponFamily, ThirteenDiscsHoldTheLauncherUntilOneIsFlownOver) {
  MatchWorld m;
  RegisterShips(m);
  WeaponManager* manager = m.scene.redWeapons;
  auto* launcher = Selected<Weapon_DiscLauncher>(manager, 8);
  manager->AllowShoot();
  // Keep the ship at the left wall so the discs land out of its way.
  m.scene.red->transform().set_local_position({-470.0f, -650.0f, 0.0f});
  // Ends as soon as the field is full, or after 600 steps, so a launcher that never fills it fails
  // the next assertion.
  for (int i = 0; i < 600 && launcher->currentCollectables.size() < 13; ++i) m.Step();
  ASSERT_EQ(launcher->currentCollectables.size(), 13u);
  m.Step(60);
  EXPECT_EQ(launcher->currentCollectables.size(), 13u) << "a full field throws nothing";
  // The counter stays at or above the reload time while the field is full. That is why a new disc
  // can follow without another reload once there is room.
  EXPECT_GE(launcher->reloadCounter, launcher->reloadTime) << "stays ready";
  // Fly over one disc once it has landed.
  kv::GameObject* disc = launcher->currentCollectables.front().get();
  auto* collectable = disc->get_component<Collectable_Disc>();
  // A disc that has not landed yet would not react to the ship, so the fly-over below would prove
  // nothing.
  ASSERT_TRUE(collectable->isActive);
  const std::size_t shotsBefore = LiveShots(m).size();
  m.scene.red->transform().set_local_position({disc->transform().local_position().x, -650.0f, 0.0f});
  m.Step();
  bool homing = false;
  // Only the shot of a disc is expected to steer towards the boss with a strength of 7; the ship's
  // other shots do not count.
  for (Projectile* p : LiveShots(m))
    if (p->towardsBoss && p->bossMovementStrenght == 7.0f) homing = true;
  EXPECT_TRUE(homing) << "the disc turned into a homing shot";
  EXPECT_GT(LiveShots(m).size(), shotsBefore);
  // Read back instead of assumed to be 12, because discs lying close together can be collected in
  // the same step.
  const std::size_t left = launcher->currentCollectables.size();
  EXPECT_LT(left, 13u);
  // Back at the wall the ship collects nothing more, so the single step shows the new throw alone:
  // left + 1.
  m.scene.red->transform().set_local_position({-470.0f, -650.0f, 0.0f});
  m.Step();
  EXPECT_EQ(launcher->currentCollectables.size(), left + 1) << "and the launcher threw again at once";
}

// The same stop is tried twice, each time in a new world, with levelStarted as the only
// difference.
TEST(WeaponFamily, StoppingTheLauncherFiresItsDiscsOnlyBetweenLevels) {
  for (bool inLevel : {true, false}) {
    MatchWorld m;
    RegisterShips(m);
    m.mode->levelStarted = inLevel;
    WeaponManager* manager = m.scene.redWeapons;
    auto* launcher = Selected<Weapon_DiscLauncher>(manager, 8);
    manager->AllowShoot();
    m.scene.red->transform().set_local_position({-470.0f, -650.0f, 0.0f});
    m.Step(120);
    const std::size_t discs = launcher->currentCollectables.size();
    ASSERT_GT(discs, 2u);
    // Both counts are read before the stop, since it may turn discs into shots.
    const std::size_t shots = LiveShots(m).size();
    manager->StopShoot();  // a hit in a level, or the end of one
    m.Step();
    SCOPED_TRACE(inLevel ? "hit during a level" : "between levels");
    EXPECT_EQ(launcher->currentCollectables.size(), inLevel ? discs : 0u);
    // Between levels each disc becomes one shot: with 2 shots and 5 discs, 7 shots and no disc
    // remain. During a level neither number may change.
    EXPECT_EQ(LiveShots(m).size(), inLevel ? shots : shots + discs);
    if (inLevel) {
      launcher->PlayerExploded();
      EXPECT_TRUE(launcher->currentCollectables.empty()) << "an exploding ship fires them in any case";
    }
  }
}

// Checks the glow at three points: hidden before shooting is allowed, growing with time while it
// charges, and back to nothing after a reset.
TEST(WeaponFamily, ChargedShotGlowGrowsWithTheChargeAndResets) {
  MatchWorld m;
  RegisterShips(m);
  WeaponManager* manager = m.scene.redWeapons;
  auto* charged = Selected<Weapon_ChargedShot>(manager, 5);
  ASSERT_NE(charged, nullptr);
  kv::GameObject* glow = charged->chargeEffect.get();
  ASSERT_NE(glow, nullptr);
  EXPECT_FALSE(glow->active_self());
  manager->AllowShoot();
  EXPECT_TRUE(glow->active_self());
  m.Step(12);
  // The scale grows by 18 per second, so 12 steps, or 0.2 s, give 3.6.
  EXPECT_NEAR(glow->transform().local_scale().x, 12 * kDt * 18.0f, 1e-3f);
  EXPECT_TRUE(LiveShots(m).empty());
  // If the reload takes N whole steps, the 12 already made and these N - 11 come to N + 1. That is
  // just past the full charge and too early for a second bolt.
  m.Step(static_cast<int>(charged->reloadTime / kDt) - 11);
  std::vector<Projectile*> shots = LiveShots(m);
  ASSERT_EQ(shots.size(), 1u) << "one bolt when the charge is full";
  EXPECT_FLOAT_EQ(shots[0]->damage, 2.45f);
  EXPECT_NEAR(shots[0]->transform().local_scale().x, 5.0f * 1.4f, 1e-4f);
  // The reset takes the size to zero, while hiding the glow is left to StopShoot; the two effects
  // are checked one after the other.
  manager->ResetWeapon();
  EXPECT_FLOAT_EQ(glow->transform().local_scale().x, 0.0f);
  manager->StopShoot();
  EXPECT_FALSE(glow->active_self());
}

TEST(WeaponFamily, RapidBurstRunsToItsEndAfterTheWeaponStops) {
  MatchWorld m;
  RegisterShips(m);
  WeaponManager* manager = m.scene.redWeapons;
  auto* rapid = Selected<Weapon_RapidShots>(manager, 3);
  manager->AllowShoot();
  // A full counter makes the very next step fire, so the burst starts at a known frame.
  rapid->reloadCounter = rapid->reloadTime;
  m.Step();
  manager->StopShoot();
  EXPECT_EQ(LiveShots(m).size(), 1u);
  // The third shot is due 0.4 s after the first, which is 24 steps. Two more leave room for
  // rounding.
  m.Step(26);
  EXPECT_EQ(LiveShots(m).size(), 3u) << "the burst's three shots, 0.2 s apart";
}

}  // namespace

namespace {

TEST(WeaponFamily, ContentErrorsNameTheJsonPath) {
  // A valid first weapon. It lets the broken one stand second, which is why the expected paths say
  // /weapons/1.
  const std::string gun = R"({"id": 1, "name": "GUN", "class": "Default", "icon": "g", "dps": [1, 2]})";
  auto with = [&](const std::string& weapon) { return R"({"weapons": [)" + gun + ", " + weapon + "]}"; };
  struct Case {
    std::string text;
    std::string path;
  };
  // Each text has one fault in otherwise complete data, so the message can only be about that
  // fault. The first two leave out the valid gun, because they test an empty list and a list
  // without weapon 1.
  const std::vector<Case> cases = {
      {R"({"weapons": []})", "/weapons: expected a list of weapons"},
      {R"({"weapons": [{"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1,
          "projectile": "P", "dps": [1, 2]}]})", "/weapons: expected weapon 1"},
      {with(R"({"id": 2, "name": "D", "class": "Railgun", "icon": "d", "dps": [1, 2]})"), "/weapons/1/class: expected one of"},
      {with(R"({"id": 1, "name": "D", "class": "Default", "icon": "d", "dps": [1, 2]})"), "/weapons/1/id: expected an id of its own"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "projectile": "P", "dps": [1, 2]})"),
       "/weapons/1/reload_time: expected a number"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1, "projectile": "P",
          "dps": [1, 2], "spread": 3})"), "/weapons/1/spread: unknown key"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1, "projectile": "P",
          "dps": [3, 2]})"), "/weapons/1/dps: expected [lowest, highest]"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1, "projectile": "P"})"),
       "/weapons/1/dps: expected [lowest, highest]"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1, "projectile": "P",
          "dps": [1, 2], "offsets": [1, "x"]})"), "/weapons/1/offsets: expected a list of at most 16 numbers"},
      {with(R"({"id": 2, "name": "D", "class": "DoubleShots", "icon": "d", "reload_time": 1, "projectile": "P",
          "dps": [1, 2], "speed": 9})"), "/weapons/1/speed: expected an integer from 0 to 8"},
  };
  // Parsing has to throw. Reaching the line after it means that the bad text was accepted, and
  // this is recorded without stopping the other cases.
  for (const Case& c : cases) {
    try {
      korvane::WeaponsContent::Parse(c.text, "data/weapons.json");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const korvane::ContentError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("data/weapons.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
    }
  }
}

}  // namespace

namespace {

// The recording mode, answering as the boss fight does.
class BossFightLike : public match_test::RecordingMode {
 public:
  // Only the kind of mode is replaced, so solo and levelStarted remain plain switches that the
  // test can set.
  BossModeInfo ModeInfo() const override { return {BossModeInfo::Kind::BossFight}; }
};

TEST(WeaponFamily, SnowballButtonShowsOnlyAtChristmasOnceTheFightBeginsAndThrowsAFreezingSnowball) {
  MatchWorld m;
  RegisterShips(m);
  auto* mode = m.world.create_object("Boss Fight")->add_component<BossFightLike>();
  mode->solo = true;
  // The mode has to be the current one before the first step, so that the button sees a boss fight
  // from the start.
  m.scene.modes->currentGameMode = mode;
  Snowball_Weapon* snowball = m.scene.redSnowball;
  ASSERT_NE(snowball, nullptr);
  kv::CanvasGroup* group = snowball->canvasGroup.get();
  kv::Text* timer = snowball->cooldownTimer.get();
  kv::Text* ready = snowball->shootReady.get();
  ASSERT_TRUE(group != nullptr && timer != nullptr && ready != nullptr) << "the button is wired";

  auto* events = m.world.create_object("Events")->add_component<EventManager>();
  auto* christmas = m.world.create_object("Christmas")->add_component<GameEvent_Christmas>();
  mode->levelStarted = true;
  // Longer than the one-second fade, so an alpha of 0 means that the fade never began, not that it
  // is still at its start.
  m.Step(90);
  EXPECT_EQ(group->alpha, 0.0f) << "no Christmas, no button";
  EXPECT_FALSE(snowball->gameStarted);

  events->currentEvent = christmas;
  mode->levelStarted = false;
  m.Step(90);
  EXPECT_EQ(group->alpha, 0.0f) << "invisible before the first level begins";
  mode->levelStarted = true;
  m.Step(30);
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f) << "fades in over a second";
  EXPECT_FALSE(group->interactable);
  // 30 and 40 steps make 70, past the 60 of the fade, so the alpha must have stopped at exactly 1.
  m.Step(40);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->interactable);
  EXPECT_TRUE(snowball->isActivated);
  EXPECT_FLOAT_EQ(snowball->reloadTime, 15.0f) << "one player: every 15 s";
  // One step brings the counter to 1, which leaves 15 - 1 = 14 seconds to show.
  snowball->reloadCounter = 1.0f - kDt;
  m.Step();
  EXPECT_EQ(timer->text, "14") << "cut to tenths, shortest form";

  // An unforced throw obeys the cooldown, so this call must leave the arena without a shot.
  snowball->Shoot(false);
  EXPECT_TRUE(LiveShots(m).empty()) << "still cooling down";
  // A full 15 s on top of the second already counted, so the cooldown is over whatever the
  // rounding.
  m.Step(15 * 60);
  EXPECT_EQ(ready->text, "Shoot!");
  EXPECT_EQ(timer->text, "");
  snowball->Shoot(false);
  std::vector<Projectile*> shots = LiveShots(m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->projectileEffect, ProjectileEffect::Freeze);
  EXPECT_EQ(shots[0]->acceleration, 0.0f);
  EXPECT_EQ(ready->text, "");
  // With an acceleration of 0 the speed may not change at all, so the comparison after ten steps
  // is exact.
  const float velocity = shots[0]->velocity;
  m.Step(10);
  EXPECT_EQ(shots[0]->velocity, velocity) << "keeps its slow start";
  // Thrown ten steps after the last one, far inside the cooldown. The first snowball is still
  // flying, hence two live shots.
  snowball->Shoot(true);
  EXPECT_EQ(LiveShots(m).size(), 2u) << "a forced throw ignores the cooldown";
}

TEST(WeaponFamily, SnowballTimerTextCutsToTenths) {
  struct Case {
    float seconds;
    const char* text;
  };
  // 14.96 tells cutting from rounding, which would give 15. 0.05 falls below a tenth and shows as
  // 0, and 0.1 must not slip down to 0 through float error.
  for (const Case& c : std::vector<Case>{{14.96f, "14.9"}, {3.0f, "3"}, {0.05f, "0"}, {29.99f, "29.9"}, {0.1f, "0.1"}})
    EXPECT_EQ(Snowball_Weapon::TimerText(c.seconds), c.text) << c.seconds;
}

}  // namespace

namespace {

// Runs two parsers through one table; the ships flag of a case picks both the parser and the file
// name expected in the message.
TEST(WeaponFamily, ShipAndBackgroundContentErrorsNameTheJsonPath) {
  struct Case {
    bool ships;
    std::string text;
    std::string path;
  };
  // Valid as ship 1 even though it names no unlock key. Used twice it gives the duplicate id, and
  // followed by a ship 2 without a key it moves the error to /ships/1.
  const std::string one = R"({"id": 1, "name": "F", "sprite": "s"})";
  // Ends in a comma because it goes in front of the backgrounds list. Without it the parser would
  // report /blur, as the first background case expects, and not the fault under test.
  const std::string blur = R"("blur": {"sprite": "g"}, )";
  const std::vector<Case> cases = {
      {true, R"({"ships": []})", "/ships: expected a list"},
      {true, R"({"ships": [{"id": 2, "name": "F", "sprite": "s", "unlocked_by_default": true}]})",
       "/ships: expected ship 1"},
      {true, R"({"ships": [)" + one + ", " + one + "]}", "/ships/1/id: expected an id of its own"},
      {true, R"({"ships": [)" + one + R"(, {"id": 2, "name": "F", "sprite": "s"}]})",
       "/ships/1/unlock_achievement: expected the key that unlocks the ship"},
      {true, R"({"ships": [{"id": 1, "name": "F", "sprite": "s", "speed": 9}]})",
       "/ships/0/speed: expected an integer from 0 to 8"},
      {true, R"({"ships": [{"id": 1, "name": "F", "sprite": "s", "colider": [1, 2]}]})", "/ships/0/colider: unknown key"},
      {false, R"({"backgrounds": [{"id": 0, "name": "D", "sprite": "s", "unlocked_by_default": true}]})",
       "/blur: expected an object"},
      {false, "{" + blur + R"("backgrounds": [{"id": 1, "name": "D", "sprite": "s", "item_pref": "k"}]})",
       "/backgrounds: expected background 0"},
      {false, "{" + blur + R"("backgrounds": [{"id": 0, "name": "D", "sprite": "s"}]})",
       "/backgrounds/0/item_pref: expected the key that owns the background"},
      {false, "{" + blur + R"("backgrounds": [{"id": 0, "name": "D", "sprite": "s", "unlocked_by_default": true,
          "pattern_color": "dark"}]})", "/backgrounds/0/pattern_color: expected a colour"},
  };
  for (const Case& c : cases) {
    const std::string file = c.ships ? "data/ships.json" : "data/backgrounds.json";
    try {
      if (c.ships) korvane::ShipsContent::Parse(c.text, file);
      else korvane::BackgroundsContent::Parse(c.text, file);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const korvane::ContentError& e) {
      const std::string message = e.what();
      // The file name must come first, followed directly by the colon, so the reader learns which
      // of the two files to open.
      EXPECT_EQ(message.rfind(file + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
    }
  }
}

}  // namespace
