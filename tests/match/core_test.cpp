/*
 * Drives the match's core components (mode forwarding, wall and box tests, slow motion, screen
 * shake, level banner, border glow, explosions, hit flash and sound pitch) frame by frame and
 * compares their public state with worked values. Most tests build a MatchWorld, reach the
 * components through its scene, trigger one entry point and then call Step, because the effects
 * run on over later frames. The ColliderManager tests use a bare kv::World instead. Game speed,
 * pause and solo or online play are set through the options and the recording mode. Tables of
 * cases keep the inputs beside the results expected from them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Adverts.h"
#include "core/AutoAudioGameSpeedAdjuster.h"
#include "core/EarthShake.h"
#include "core/Entity.h"
#include "core/Explosion.h"
#include "core/FlashEffect.h"
#include "core/LevelManager.h"
#include "core/SeasonalEvents.h"
#include "core/SlowMotion.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/image.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "match_fixture.h"
#include "players/Boundaries.h"
#include "players/Player.h"

namespace {

using match_test::kDt;
using match_test::MatchWorld;
using match_test::RecordingMode;

// An entity whose removal after its explosion is recorded.
class DeletableEntity : public Entity {
 public:
  std::function<void(Entity&)> onDelete;
  // Does not call Entity's own Delete. With no callback set the call has no effect, so the object
  // stays in the world unless the callback destroys it, and a test can still examine the boss
  // after its explosion.
  void Delete() override {
    if (onDelete) onDelete(*this);
  }
};

// The advertising and the seasonal events, counting the match begins.
class MatchBeginCounter : public kv::Component, public Adverts, public SeasonalEvents {
 public:
  int advertLoads = 0;
  int eventBegins = 0;
  void LoadMatchAdverts() override { ++advertLoads; }
  void ShowInterstitial() override {}
  void SnowballedBoss() override {}
  void SelectedSpaceship(int) override {}
  void DefeatedBoss4() override {}
  void ReceivedTickets(int) override {}
  void MatchBegins() override { ++eventBegins; }

 protected:
  // Registers this one component under both service interfaces. From then on a match begin reaches
  // its counters, which is why the test can call GameModeBegin once before creating it and once
  // after.
  void awake() override {
    Services::Provide<Adverts>(*this, *this);
    Services::Provide<SeasonalEvents>(*this, *this);
  }
};

TEST(GameModeManager, ForwardsEveryEventToTheCurrentMode) {
  MatchWorld m;
  GameModeManager& g = *m.scene.modes;
  struct Case {
    std::function<void()> call;
    std::string event;
  };
  const std::vector<Case> cases = {
      {[&] { g.PlayerReady(true); }, "PlayerReady R"},
      {[&] { g.PlayerHit(false); }, "PlayerHit B"},
      {[&] { g.LevelDefeated(); }, "LevelDefeated"},
      {[&] { g.BossDestroyed(nullptr); }, "BossDied"},
      {[&] { g.VersusShoot_Red(true); }, "VersusShoot_Red L"},
      {[&] { g.VersusShoot_Blue(false); }, "VersusShoot_Blue R"},
  };
  // The event list is cleared before each call and compared as a whole, so a call that is
  // forwarded twice, or that triggers a second event, fails just like one that is not forwarded.
  for (const Case& c : cases) {
    m.mode->events.clear();
    c.call();
    EXPECT_EQ(m.mode->events, std::vector<std::string>{c.event});
  }
  // The answer follows the mode's flag in both directions, so the manager may not keep the first
  // result it was given.
  m.mode->solo = true;
  EXPECT_TRUE(g.IsSolo());
  m.mode->solo = false;
  EXPECT_FALSE(g.IsSolo());
}

TEST(GameModeManager, BaseModeAcceptsEveryEventAndReportsItsDefaults) {
  MatchWorld m;
  // Uses GameMode itself rather than the recording mode, so the calls below run the base class's
  // own handlers. They must accept a null boss as well.
  auto* base = m.world.create_object("Plain")->add_component<GameMode>();
  m.scene.modes->currentGameMode = base;
  m.scene.modes->PlayerHit(true);
  m.scene.modes->BossDestroyed(nullptr);
  EXPECT_FALSE(base->GetMatchInProgress());
  // The match counts as in progress from the moment levelStarted is set. The base mode needs
  // nothing else for it.
  base->levelStarted = true;
  EXPECT_TRUE(base->GetMatchInProgress());
  EXPECT_TRUE(base->CanPause());
  EXPECT_FALSE(base->IsSolo());
  EXPECT_FLOAT_EQ(base->bossHealthModifier, 1.0f);
}

TEST(GameModeManager, IsOnlineOnlyForTheTwoOnlineModes) {
  MatchWorld m;
  auto* onlineBoss = m.world.create_object("Online Boss")->add_component<RecordingMode>();
  auto* onlineVersus = m.world.create_object("Online Versus")->add_component<RecordingMode>();
  auto* localVersus = m.world.create_object("Versus")->add_component<RecordingMode>();
  onlineBoss->online = onlineVersus->online = true;
  // Gives the local mode a different setting from the default one, so that it is not just a second
  // copy of the fixture's mode. It must still count as offline.
  localVersus->hitStopsFiring = false;
  const std::vector<std::pair<GameMode*, bool>> cases = {
      {m.mode, false}, {localVersus, false}, {onlineBoss, true}, {onlineVersus, true}};
  for (auto [mode, online] : cases) {
    m.scene.modes->currentGameMode = mode;
    EXPECT_EQ(m.scene.modes->IsOnline(), online);
  }
  // IsOnline has to check the pointer before asking the mode, since it can be called while no mode
  // is set.
  m.scene.modes->currentGameMode = nullptr;
  EXPECT_FALSE(m.scene.modes->IsOnline()) << "before a mode is chosen";
}

TEST(GameModeManager, GameModeBeginStartsTheAdvertLoadingAndTellsTheEvents) {
  MatchWorld m;
  m.scene.modes->GameModeBegin();  // nobody to tell yet: nothing happens
  auto* counter = m.world.create_object("Begins")->add_component<MatchBeginCounter>();
  m.scene.modes->GameModeBegin();
  EXPECT_EQ(counter->advertLoads, 1);
  EXPECT_EQ(counter->eventBegins, 1);
}

TEST(SceneSingleton, ASecondManagerDestroysItself) {
  MatchWorld m;
  kv::GameObject* second = m.world.create_object("Second");
  second->add_component<GameModeManager>();
  // The duplicate is looked for after one frame. The first manager must still be the instance, and
  // the second one's whole game object must be gone, not just its component.
  m.Step();
  EXPECT_EQ(GameModeManager::Instance(), m.scene.modes);
  EXPECT_EQ(m.world.find("Second"), nullptr);
}

// With walls at -400 and 400, the centre may reach 400 - wallWidth - w / 2 on either side. For
// wallWidth 30 and w 40 that is 350, so a step of 1 from 349 passes and a step of 2 is refused.
// For wallWidth 320 the limit is 60. A refused step is not shortened to fit. From 100, a step of
// -5 ends at 95, still outside the limit, and is refused although it leads inwards.
TEST(ColliderManager, WallTestBlocksTheWholeStep) {
  kv::World world;
  kv::World::Scope scope(world);
  auto* manager = world.create_object("Colliders")->add_component<ColliderManager>();
  kv::GameObject* left = world.create_object("Left");
  kv::GameObject* right = world.create_object("Right");
  left->transform().set_local_position({-400.0f, 0.0f, 0.0f});
  right->transform().set_local_position({400.0f, 0.0f, 0.0f});
  manager->leftWall = left;
  manager->rightWall = right;
  struct Case {
    float wallWidth, x, w, s;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {30, 349, 40, 1, false},  // reaches the limit exactly: allowed
      {30, 349, 40, 2, true},   // one unit past it
      {30, 0, 40, 100, false},
      {30, -349, 40, -1, false},
      {30, -349, 40, -2, true},
      {320, 59, 40, 1, false},  // selection: the centre may reach 60
      {320, 59, 40, 2, true},
      {320, -59, 40, -2, true},
      {320, 0, 40, 0, false},
      {320, 100, 40, -5, true},  // outside the band, every step is refused
  };
  for (const Case& c : cases) {
    manager->wallWidth = c.wallWidth;
    EXPECT_EQ(manager->BlocksStep(c.x, c.w, c.s), c.blocked)
        << "wallWidth " << c.wallWidth << " x " << c.x << " step " << c.s;
  }
}

TEST(ColliderManager, ListsEachColliderOnceAndPurgesEveryHundredthCall) {
  kv::World world;
  kv::World::Scope scope(world);
  auto* manager = world.create_object("Colliders")->add_component<ColliderManager>();
  kv::GameObject* boss = world.create_object("Boss");
  auto* box = boss->add_component<kv::BoxCollider>();
  auto* keep = world.create_object("Ship")->add_component<kv::BoxCollider>();
  manager->AddCollider(box);
  manager->AddCollider(box);
  manager->AddCollider(keep);
  ASSERT_EQ(manager->entityColliders.size(), 2u);
  // Removing null is accepted and leaves both entries in place, as the size check in the loop
  // below confirms.
  manager->RemoveCollider(nullptr);
  world.destroy(boss);
  world.step(kDt);

  // Makes calls 1 to 99. The destroyed boss's box keeps its slot through all of them, so callers
  // that walk the list must skip entries that read as empty.
  for (int call = 1; call < 100; ++call) {
    auto& list = manager->GetColliders();
    ASSERT_EQ(list.size(), 2u) << "call " << call;
    EXPECT_FALSE(list[0]) << "a destroyed entry reads as empty";
  }
  EXPECT_EQ(manager->GetColliders().size(), 1u) << "the 100th call purges";
  // The counter still reads 100 straight after the purge; the purging call itself does not set it
  // back to zero.
  EXPECT_EQ(manager->clearCounter, 100);
  EXPECT_EQ(&manager->GetColliders(), &manager->entityColliders) << "the list itself, not a copy";
  manager->RemoveCollider(keep);
  // The second removal finds nothing to remove and must do no harm.
  manager->RemoveCollider(keep);
  EXPECT_TRUE(manager->entityColliders.empty());
}

// Two boxes of size 10 touch when their centres are exactly 10 apart, and touching counts as
// overlap; 10.01 does not. Both axes have to overlap, so an offset of -10.5 in y alone is enough
// to separate them.
TEST(ColliderManager, BoxesOverlapWithTouchingEdges) {
  kv::World world;
  kv::World::Scope scope(world);
  auto* a = world.create_object("A")->add_component<kv::BoxCollider>();
  auto* b = world.create_object("B")->add_component<kv::BoxCollider>();
  a->set_size({10.0f, 10.0f});
  b->set_size({10.0f, 10.0f});
  struct Case {
    glm::vec3 at;
    bool overlap;
  };
  for (const Case& c : std::vector<Case>{{{10, 0, 0}, true}, {{10.01f, 0, 0}, false}, {{-10, 10, 0}, true},
                                         {{0, -10.5f, 0}, false}}) {
    b->transform().set_local_position(c.at);
    EXPECT_EQ(ColliderManager::Overlaps(*a, *b), c.overlap) << c.at.x << "," << c.at.y;
  }
  // A rotated box counts with its bounding box.
  b->transform().set_local_position({11.5f, 0.0f, 0.0f});
  EXPECT_FALSE(ColliderManager::Overlaps(*a, *b));
  // Turned by 45 degrees, the half width of the bounding box grows from 5 to about 7.07. The reach
  // becomes 5 + 7.07 = 12.07, which covers the distance of 11.5 that was too far before.
  b->transform().set_local_angle(45.0f);
  EXPECT_TRUE(ColliderManager::Overlaps(*a, *b));
}

// Runs a slow motion to its end and reports the lowest scale and the pitch.
struct SlowRun {
  // Starts above any scale used here, so the first frame's value replaces it.
  float lowest = 100.0f;
  float highestBeforeEnd = 0.0f;
  float pitch = 0.0f;
  int frames = 0;
};

// Sets the game speed both as the option and as the running time scale, so the slow-down starts
// from that speed. The limit of 2000 frames keeps a slow motion that does not finish from hanging
// the test; the caller then fails on isActive.
SlowRun RunSlowMotion(MatchWorld& m, float gameSpeed) {
  SlowRun run;
  m.Options().gameTimescale = gameSpeed;
  match_test::RecordingSound& sounds = m.Sounds();
  m.world.time().time_scale = gameSpeed;
  m.scene.slowMotion->StartSlowMotion();
  while (m.scene.slowMotion->isActive && run.frames < 2000) {
    m.Step();
    ++run.frames;
    const float scale = m.world.time().time_scale;
    run.lowest = std::min(run.lowest, scale);
    // State 1 is the recovery. Requiring isActive as well leaves out the last frame, on which the
    // scale is set to its final value, so highestBeforeEnd holds the highest scale reached before
    // that jump.
    if (m.scene.slowMotion->isActive && m.scene.slowMotion->currentState == 1)
      run.highestBeforeEnd = std::max(run.highestBeforeEnd, scale);
  }
  run.pitch = sounds.musicPitch;
  return run;
}

TEST(SlowMotion, DropsTowardsTheTargetAndRecoversToTheGameSpeed) {
  struct Case {
    float gameSpeed;
    bool online;
    float endScale;
    float endPitch;
  };
  const std::vector<Case> cases = {
      {1.0f, false, 1.0f, 1.0f}, {1.5f, false, 1.5f, 1.2f}, {3.0f, false, 3.0f, 1.5f}, {3.0f, true, 1.0f, 1.0f},
      {1.5f, true, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    MatchWorld m;
    m.mode->online = c.online;
    const SlowRun run = RunSlowMotion(m, c.gameSpeed);
    SCOPED_TRACE(testing::Message() << "speed " << c.gameSpeed << (c.online ? " online" : ""));
    ASSERT_FALSE(m.scene.slowMotion->isActive) << "the slow motion ends";
    EXPECT_GT(run.lowest, 0.4f);
    // The slow-down may stop once a twentieth of the way to 0.4 is left. From speed 1 that is 0.4
    // + 0.6 / 20 = 0.43, from speed 3 it is 0.53. The bound uses the chosen speed even online,
    // because the scale starts from there.
    EXPECT_LE(run.lowest, 0.4f + (c.gameSpeed - 0.4f) / 20.0f + 1e-5f);
    const float g = c.online ? 1.0f : c.gameSpeed;
    // Recovery climbs to 97 percent of the final speed and then jumps the rest: for 1.5 the scale
    // stays under 1.455 until it becomes exactly 1.5. Online, the final speed is 1 whatever the
    // option says.
    EXPECT_LT(run.highestBeforeEnd, g * 0.97f + 1e-5f);
    EXPECT_FLOAT_EQ(m.world.time().time_scale, c.endScale);
    EXPECT_FLOAT_EQ(run.pitch, c.endPitch);
    // State 0 is both the slowing phase and the resting value, so it has to be read together with
    // isActive.
    EXPECT_EQ(m.scene.slowMotion->currentState, 0);
    EXPECT_FLOAT_EQ(m.scene.slowMotion->currentTimescale, c.endScale);
  }
}

TEST(SlowMotion, ASecondDeathRestartsTheSlowDownAndPauseFreezesIt) {
  MatchWorld m;
  match_test::TestOptions& options = m.Options();
  SlowMotion& slow = *m.scene.slowMotion;
  slow.StartSlowMotion();
  while (slow.currentState == 0) m.Step();
  m.Step(10);
  const float recovering = m.world.time().time_scale;
  // Above 0.45 the scale has clearly left the lowest point, which is at most 0.43 at speed 1.
  // Without this, the later check that it falls again would prove little.
  ASSERT_GT(recovering, 0.45f);
  slow.StartSlowMotion();
  EXPECT_EQ(slow.currentState, 0);
  m.Step();
  EXPECT_LT(m.world.time().time_scale, recovering) << "slowing down again from where it was";

  options.paused = true;
  const float frozen = m.world.time().time_scale;
  m.Step(30);
  EXPECT_FLOAT_EQ(m.world.time().time_scale, frozen);
  options.paused = false;
  // Ends the effect at once: the scale is back at 1 without another frame, from wherever the
  // recovery stood.
  slow.StopIncreasing();
  EXPECT_FLOAT_EQ(m.world.time().time_scale, 1.0f);
  EXPECT_FALSE(slow.isActive);
}

TEST(EarthShake, ShakesForOneSecondAndStandsStillAtTimeScaleZero) {
  MatchWorld m;
  EarthShake& shake = *m.scene.earthShake;
  shake.StartEarthShake();
  m.world.time().time_scale = 0.0f;
  // The remaining length runs on scaled time, so twenty frames at scale 0 use up none of it.
  m.Step(20);
  EXPECT_FLOAT_EQ(shake.earthshakeLength, 1.0f);
  m.world.time().time_scale = 1.0f;
  m.Step();  // this frame's delta already runs at scale 1
  float previous = shake.earthshakeLength;
  EXPECT_LT(previous, 1.0f);
  int frames = 1;
  while (shake.earthshakeLength > 0.0f && frames < 200) {
    const float angle = m.scene.playground->transform().local_euler().z;
    // The swing is bounded by 0.9 degrees per second of shake remaining, so it dies down towards
    // the end: with 0.5 left the angle may be 0.45 at most. Angles are read as 0 to 360, so 359.6
    // has to be taken as -0.4 first.
    const float limit = 0.9f * previous + 1e-3f;
    EXPECT_LE(std::abs(angle > 180.0f ? angle - 360.0f : angle), limit);
    previous = shake.earthshakeLength;
    m.Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 60, 2) << "a shake lasts a second";
}

TEST(LevelManager, AnnouncesTheLevelAndFadesInItsDots) {
  MatchWorld m;
  LevelManager& levels = *m.scene.levels;
  levels.SetBossFight();
  levels.SetLevel(3, "");
  for (const auto& text : levels.currentLevel_Texts) EXPECT_EQ(text->text, "Level 3");
  EXPECT_EQ(levels.endlessLevelText->text, "3");
  EXPECT_EQ(levels.levelAnimator_2P_R->current_state(), "Display");
  EXPECT_EQ(levels.levelAnimator_2P_B->current_state(), "Display");
  EXPECT_EQ(levels.levelAnimator_Solo->current_state(), "") << "one player's banner stays still with two";
  int frames = 0;
  // allowTransition stays set while the dots fade in and clears itself at the end. The frame limit
  // turns a fade that does not finish into a failed check instead of an endless loop.
  while (levels.allowTransition && frames < 2000) {
    m.Step();
    ++frames;
  }
  EXPECT_FALSE(levels.allowTransition);
  // Level 3 lights the first three dots. They are compared with 0.99 because the fade may stop
  // just short of full, while the others must stay at their dim 0.2.
  for (int i = 0; i < 3; ++i) EXPECT_GE(levels.dots[i]->color.a, 0.99f) << "dot " << i;
  for (int i = 3; i < 10; ++i) EXPECT_FLOAT_EQ(levels.dots[i]->color.a, 0.2f) << "dot " << i;

  // Solo has to be set before SetLevel, which picks the banner to play when it is called. The
  // given name then replaces the numbered text on the banner, while the endless text goes on
  // showing the number.
  m.mode->solo = true;
  levels.SetLevel(10, "Final Boss");
  for (const auto& text : levels.currentLevel_Texts) EXPECT_EQ(text->text, "Final Boss");
  EXPECT_EQ(levels.endlessLevelText->text, "10");
  EXPECT_EQ(levels.levelAnimator_Solo->current_state(), "Display");

  // A level past the dot list fades every dot and ends normally; level 0 ends at once.
  frames = 0;
  while (levels.allowTransition && frames < 2000) {
    m.Step();
    ++frames;
  }
  EXPECT_FALSE(levels.allowTransition);
  for (const auto& dot : levels.dots) EXPECT_GE(dot->color.a, 0.99f);
  levels.SetLevel(0, "");
  m.Step();
  EXPECT_FALSE(levels.allowTransition);
}

TEST(Boundaries, BorderGlowsNearAWallAndFadesWhenTheShipIsGone) {
  MatchWorld m;
  m.PlaceShips();
  // Stops the ships from moving themselves, so each one is still where the test put it when the
  // glow is worked out.
  m.scene.red->canMove = m.scene.blue->canMove = false;
  kv::Transform& red = m.scene.red->game_object().transform();
  red.set_local_position({-350.0f, -650.0f, 0.0f});
  m.Step();
  // The expected alphas fit (|x| - 300) / 2 out of 255: 350 gives 25, 400 gives 50, and 380 on the
  // other side gives 40.
  EXPECT_NEAR(m.scene.borderLeft->color.a, 25.0f / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m.scene.borderRight->color.a, 0.0f);
  red.set_local_position({-400.0f, -650.0f, 0.0f});
  m.Step();
  EXPECT_NEAR(m.scene.borderLeft->color.a, 50.0f / 255.0f, 1e-6f);
  // The Blue ship near the right wall lights only that border.
  m.scene.blue->game_object().transform().set_local_position({380.0f, 650.0f, 0.0f});
  m.Step();
  EXPECT_NEAR(m.scene.borderRight->color.a, 40.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(m.scene.borderLeft->color.a, 50.0f / 255.0f, 1e-6f);
  // Back in the middle, the values keep what they had.
  red.set_local_position({0.0f, -650.0f, 0.0f});
  m.Step();
  EXPECT_NEAR(m.scene.borderLeft->color.a, 50.0f / 255.0f, 1e-6f);

  m.scene.red->game_object().set_active(false);
  float before = m.scene.borderLeft->color.a;
  for (int i = 0; i < 5; ++i) {
    m.Step();
    // Each frame takes away a share of 5 * kDt of what is left, so the fade slows down as it goes.
    // At sixty frames a second that is a twelfth: 0.196 falls to about 0.180 and then to 0.165.
    const float expected = before - before * kDt * 5.0f;
    EXPECT_NEAR(m.scene.borderLeft->color.a, expected, 1e-6f);
    before = m.scene.borderLeft->color.a;
  }
  EXPECT_NEAR(m.scene.borderRight->color.a, 40.0f / 255.0f, 1e-6f) << "the Blue ship still asks for its glow";
}

}  // namespace

namespace {

TEST(Explosion, ShipSequenceShowsEverySecondFrameFromTheThirdAndTheRingGrows) {
  MatchWorld m;
  m.PlaceShips();
  m.Step();
  Explosion& e = *m.scene.explosion;
  // The frame numbers expected below depend on a clip of eight sprites, so the test stops here if
  // that changes.
  ASSERT_EQ(e.explosionSprites.size(), 8u);
  m.scene.red->game_object().transform().set_local_position({120.0f, -650.0f, 0.0f});
  e.ExplodePlayer(m.scene.red);
  EXPECT_EQ(e.transform().local_position(), glm::vec3(120.0f, -650.0f, 0.0f));
  EXPECT_EQ(e.transform().local_scale(), glm::vec3(700.0f, 700.0f, 1.0f));
  EXPECT_EQ(e.shockwave.get(), e.playerShockwave.get());
  std::vector<int> shown;
  for (int i = 0; i < 90; ++i) {
    m.Step();
    // Notes a frame number only when it differs from the last one noted, so a sprite held for
    // several steps counts once. Numbers start at 0, so 2, 4 and 6 are the third, fifth and
    // seventh sprites.
    if (e.spriteRenderer->enabled() && (shown.empty() || shown.back() != e.spriteRenderer->frame))
      shown.push_back(e.spriteRenderer->frame);
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 4, 6}));
  EXPECT_FALSE(e.spriteRenderer->enabled()) << "hidden when over";
}

TEST(Explosion, TheRingGrowsFadesAndGoesWithItsClip) {
  // Once the ring of a ship's blast stood at its full size for the rest of
  // the level, until the next explosion took it over.
  MatchWorld m;
  m.PlaceShips();
  m.Step();
  Explosion& e = *m.scene.explosion;
  kv::GameObject& ring = *e.playerShockwave;
  auto* sprite = ring.get_component<kv::SpriteRenderer>();
  // Kept so that the end of the test can show the ring's alpha being restored after the fade;
  // otherwise the next blast would start with a faded ring.
  const float alpha = sprite->color.a;
  e.ExplodePlayer(m.scene.red);
  m.Step(10);
  EXPECT_GT(ring.transform().local_scale().x, 0.3f) << "grows";
  EXPECT_LT(sprite->color.a, alpha) << "fades as it grows";
  EXPECT_GT(sprite->color.a, 0.0f);
  m.Step(20);
  EXPECT_FALSE(e.spriteRenderer->enabled()) << "the clip is over";
  EXPECT_FALSE(e.startShockwave);
  EXPECT_EQ(ring.transform().local_scale(), glm::vec3(0.0f, 0.0f, 1.0f)) << "gone with the clip";
  m.Step(600);
  EXPECT_EQ(ring.transform().local_scale(), glm::vec3(0.0f, 0.0f, 1.0f)) << "and stays gone";
  EXPECT_FLOAT_EQ(sprite->color.a, alpha) << "ready for the next blast";

  // A boss blast on the shared explosion ends its own ring likewise, and a
  // ship's blast that cuts it short takes the ring over cleanly.
  auto* boss = m.world.create_object("Boss", m.scene.arena)->add_component<Entity>();
  e.ExplodeBoss(boss);
  m.Step(5);
  EXPECT_GT(e.bossShockwave->transform().local_scale().x, 0.0f);
  e.ExplodePlayer(m.scene.red);
  // No frame passes between the two calls, so it is ExplodePlayer itself that clears the boss's
  // ring.
  EXPECT_EQ(e.bossShockwave->transform().local_scale(), glm::vec3(0.0f, 0.0f, 1.0f));
  m.Step(90);
  EXPECT_EQ(ring.transform().local_scale(), glm::vec3(0.0f, 0.0f, 1.0f));
  e.ExplodeBoss(boss);
  m.Step(90);
  EXPECT_EQ(e.bossShockwave->transform().local_scale(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST(Explosion, BossSequenceRemovesTheBossBehindTheSixthFrame) {
  // useExplode1 selects which of the two renderers plays the boss's clip. Both styles must remove
  // the boss at the same point.
  for (bool first : {true, false}) {
    MatchWorld m;
    m.Step();
    Explosion& e = *m.scene.explosion;
    kv::GameObject* bossObject = m.world.create_object("Boss", m.scene.arena);
    auto* boss = bossObject->add_component<DeletableEntity>();
    boss->useExplode1 = first;
    int deletedAtFrame = -1;
    kv::SpriteRenderer* renderer = first ? e.spriteRenderer : e.spriteRenderer2.get();
    // Reads the frame on show at the moment of removal. Counting from 0, the sixth frame is 5, and
    // the starting value of -1 would reveal that the boss was not removed.
    boss->onDelete = [&](Entity& b) {
      EXPECT_EQ(&b, boss);
      deletedAtFrame = renderer->frame;
    };
    e.ExplodeBoss(boss);
    EXPECT_TRUE(e.routineRunning);
    EXPECT_EQ(bossObject->parent(), e.game_object().parent());
    m.Step(90);
    EXPECT_EQ(deletedAtFrame, 5) << (first ? "first" : "second") << " style";
    EXPECT_FALSE(e.routineRunning);
    EXPECT_FALSE(renderer->enabled());
  }
}

TEST(Explosion, ANewBlastBeforeTheSixthFrameRemovesTheBossItCutShort) {
  // The shared explosion blows up companions and ships alike; one blast
  // cutting another short must not leave the first boss standing.
  MatchWorld m;
  m.PlaceShips();
  m.Step();
  Explosion& e = *m.scene.explosion;
  std::vector<Entity*> deleted;
  // Makes a boss that notes its removal and then really destroys its object. Afterwards the test
  // uses the pointers just to compare addresses, since the entities behind them are gone.
  auto boss = [&](const char* name) {
    auto* entity = m.world.create_object(name, m.scene.arena)->add_component<DeletableEntity>();
    entity->onDelete = [&](Entity& b) {
      deleted.push_back(&b);
      m.world.destroy(&b.game_object());
    };
    return entity;
  };
  Entity* first = boss("First");
  Entity* second = boss("Second");
  e.ExplodeBoss(first);
  m.Step(2);
  e.ExplodeBoss(second);
  // Checked before another step, so the first boss must be removed inside the second ExplodeBoss
  // call, not by a later frame.
  EXPECT_EQ(deleted, std::vector<Entity*>{first});
  m.Step(90);
  EXPECT_EQ(deleted, (std::vector<Entity*>{first, second})) << "the second goes behind its own sixth frame";

  Entity* third = boss("Third");
  e.ExplodeBoss(third);
  m.Step(2);
  e.ExplodePlayer(m.scene.red);
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted.back(), third);
  // A ship's blast removes the waiting boss too and ends its routine, so the remaining frames
  // cannot delete it a second time.
  EXPECT_FALSE(e.routineRunning);
  m.Step(90);
  EXPECT_EQ(deleted.size(), 3u) << "nothing is removed twice";
}

TEST(FlashEffect, AHitFlashesLightAndBriefly) {
  MatchWorld m;
  kv::GameObject* overlay = m.world.create_object("Overlay", m.scene.arena);
  auto* sprite = overlay->add_component<kv::SpriteRenderer>();
  auto* flash = overlay->add_component<FlashEffect>();
  flash->flashSprites.emplace_back(sprite);
  flash->flashSpeed = 10.0f;  // the bosses' 0.1 s
  m.Step();
  EXPECT_EQ(sprite->color, kv::Color(1, 1, 1, 0)) << "invisible until hit";
  flash->Flash();
  EXPECT_EQ(sprite->color, kv::Color(1, 1, 1, flash->flashAlpha));
  EXPECT_LT(flash->flashAlpha, 0.6f) << "light, not an opaque white";
  m.Step();
  EXPECT_LT(sprite->color.a, flash->flashAlpha);
  // Seven frames have now passed since the hit, about 0.117 s, just over the 0.1 s that the flash
  // may last.
  m.Step(6);
  EXPECT_EQ(sprite->color.a, 0.0f) << "over within 0.1 s";

  // Under fire every 0.05 s (two guns), the boss still shows its own colours
  // most of the time.
  int clear = 0;
  const int frames = 240;
  for (int f = 0; f < frames; ++f) {
    // Every third frame is a new hit, which is 0.05 s at sixty frames a second. More than 80 of
    // the 240 frames must be clear, so on average more than one in each group of three.
    if (f % 3 == 0) flash->Flash();
    m.Step();
    if (sprite->color.a <= 0.0f) ++clear;
  }
  EXPECT_GT(clear, frames / 3);
  EXPECT_LT(clear, frames) << "and still flashes";
}

TEST(AutoAudioGameSpeedAdjuster, PitchFollowsTheGameSpeed) {
  // Zero is a marker, not a pitch to apply: at speed 1 the source below keeps its pitch of 1. The
  // other two values fit 0.2 + 0.8 * speed, giving 1.4 for 1.5 and 2.6 for 3.
  EXPECT_EQ(AutoAudioGameSpeedAdjuster::PitchFor(1.0f), 0.0f) << "left alone";
  EXPECT_FLOAT_EQ(AutoAudioGameSpeedAdjuster::PitchFor(1.5f), 1.4f);
  EXPECT_FLOAT_EQ(AutoAudioGameSpeedAdjuster::PitchFor(3.0f), 2.6f);
  for (auto [speed, pitch] : {std::pair{1.0f, 1.0f}, std::pair{1.5f, 1.4f}, std::pair{3.0f, 2.6f}}) {
    MatchWorld m;
    m.Options().gameTimescale = speed;
    kv::GameObject* object = m.world.create_object("Sound");
    auto* source = object->add_component<kv::AudioSource>();
    object->add_component<AutoAudioGameSpeedAdjuster>();
    m.Step();
    EXPECT_FLOAT_EQ(source->pitch, pitch) << "game speed " << speed;
  }
}

}  // namespace
