/*
 * Drives the two ships, their keys and touch buttons, life rows, pulses and flashes, and the
 * turning arena on the real match scene, in fixed frames of 1/60 s. Each test builds its own
 * MatchWorld, some a fresh one per case, and calls PlaceShips when it needs the ships on their
 * lines and free to move. It then alternates direct calls with Step, so durations are checked as
 * frame counts. PlaceShips does not register a ship's box, so tests about hits or the registry add
 * it themselves. Loops that wait for a state carry a frame cap, so a state never reached fails
 * instead of hanging.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Explosion.h"
#include "core/PlayerSwitcher.h"
#include "core/SlowMotion.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "match_fixture.h"
#include "players/Life.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerEffects.h"
#include "players/PlayerInterfaceManager.h"
#include "players/PlayerManager.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"
#include "weapons/Weapon_Default.h"

namespace {

using match_test::kDt;
using match_test::MatchWorld;

// Local x, not world x: the wall test compares it directly with the right wall's local x.
float X(const Player* p) { return p->transform().local_position().x; }

// With both controls held the velocity does not cancel to zero. The expected value is the fixed
// point of two lerps by k per frame, first toward +1 and then toward -1: v = v(1-k)^2 - k^2 gives
// v = -k/(2-k). For k = 0.1 that is about -0.053, a slow drift left. Swapping the order of the two
// would turn the drift to the right.
TEST(Player, HoldingBothControlsCreepsLeft) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  red.MoveRight(true);
  red.MoveLeft(true);
  // Ten seconds, long enough for the velocity to settle on its fixed point.
  m.Step(600);
  const float k = kDt * red.acceleration;
  EXPECT_NEAR(red.velocity, -k / (2.0f - k), 1e-4f);
  EXPECT_LT(X(&red), 0.0f);
  EXPECT_GT(X(&red), -410.0f) << "creeping, not racing";
}

TEST(Player, SlidesBanksAndCoastsToAStop) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  red.MoveRight(true);
  m.Step(30);
  EXPECT_GT(red.velocity, 0.5f);
  EXPECT_GT(X(&red), 50.0f);
  // The bank follows the velocity in the same frame, 25 degrees at full velocity, so no separate
  // easing may lag behind it.
  EXPECT_NEAR(red.transform().local_euler().y, red.velocity * 25.0f, 1e-3f) << "banks about its vertical axis";
  red.MoveRight(false);
  m.Step(600);
  EXPECT_LT(std::abs(red.velocity), 1e-3f);
  EXPECT_NEAR(red.transform().local_euler().y, 0.0f, 0.05f);
  // Blue's speed is turned at creation, so its right is the screen's left.
  Player& blue = *m.scene.blue;
  EXPECT_LT(blue.speed, 0.0f);
  blue.MoveRight(true);
  m.Step(30);
  EXPECT_LT(X(&blue), -50.0f);
}

// A step that would cross the limit is dropped whole, not shortened to fit. The ship starts 1 unit
// short of the limit: speed 300 tries 300/60 = 5 units and speed 120 tries 2, so both stay put,
// while speed 60 tries exactly 1 and moves.
TEST(Player, ABlockedTrialStepFreezesTheShip) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  // The centre stops half a box short of the right wall's inner limit; the
  // wall and the box come from the content, which is tuned separately.
  const float halfWidth = red.coll->size().x / 2.0f;
  const float wallX = m.scene.colliders->rightWall->transform().local_position().x;
  const float limit = wallX - m.scene.colliders->wallWidth - halfWidth;
  // Keeps the start positions to the right of the centre, so that content with a very narrow arena
  // stops the test here.
  ASSERT_GT(limit, 10.0f);
  struct Case {
    float speed;  // trial step = speed / 60
    bool moves;
  };
  const std::vector<Case> cases = {{300.0f, false}, {120.0f, false}, {60.0f, true}};
  for (const Case& c : cases) {
    red.transform().set_local_position({limit - 1.0f, -650.0f, 0.0f});
    // Full velocity from the start makes the trial step equal speed / 60; a ship still
    // accelerating would try less and could slip through.
    red.velocity = 1.0f;
    red.speed = c.speed;
    red.MoveRight(true);
    m.Step();
    if (c.moves) {
      EXPECT_GT(X(&red), limit - 1.0f) << "speed " << c.speed;
    } else {
      EXPECT_FLOAT_EQ(X(&red), limit - 1.0f) << "speed " << c.speed << ": not even a shorter step";
    }
  }
  // Flying right into the wall at full speed leaves the ship short of it.
  red.speed = 425.0f;
  red.transform().set_local_position({0.0f, -650.0f, 0.0f});
  m.Step(300);
  EXPECT_LE(X(&red), limit);
  // The ship stops once its next step would cross the limit, so the gap left is smaller than one
  // full step, 425/60 or about 7.08 units.
  EXPECT_GT(X(&red), limit - 425.0f / 60.0f);
}

// A shot that some test places by hand.
Projectile* Shot(MatchWorld& m, const char* tag, glm::vec3 at) {
  // The owner is Boss whatever tag is passed, so shots made here differ in tag and place alone.
  // The speed of 0 keeps a shot where it was put, overlapping the ship from frame to frame.
  kv::GameObject* object = m.world.instantiate("Projectile Boss Round", m.scene.projectiles);
  object->set_tag(tag);
  object->transform().set_local_position(at);
  auto* p = object->get_component<Projectile>();
  p->Setup(ProjectileOwner::Boss, ProjectileMovement::Forward, nullptr, at.y, kv::Color::white(), false, 0.0f, 1.0f);
  return p;
}

TEST(Player, HitMakesItInvincibleStopsFiringAndResumesOnlyInARunningLevel) {
  struct Case {
    bool levelRunning;
    bool invincibleShooter;
    bool localVersus;
    bool firingAfterHit;
    bool firingAfterInvincibility;
  };
  // The columns are the inputs running, invincible shooter and local versus, then whether the ship
  // may fire right after the hit and once the invincibility has ended. The first two rows differ
  // only in whether a level is running, and that alone decides if firing resumes.
  const std::vector<Case> cases = {
      {true, false, false, false, true},
      {false, false, false, false, false},  // between levels the ship does not resume
      {true, true, false, true, true},
      {true, false, true, true, true},  // local versus keeps firing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "running " << c.levelRunning << " shooter " << c.invincibleShooter
                                    << " versus " << c.localVersus);
    MatchWorld m;
    m.PlaceShips();
    m.mode->hitStopsFiring = !c.localVersus;
    m.mode->levelStarted = c.levelRunning;
    Player& red = *m.scene.red;
    red.invincibleShooter = c.invincibleShooter;
    // Firing is allowed before the hit, so a false canShoot afterwards can only come from the hit.
    red.weaponManager->AllowShoot();
    // The recorder is made on first use, so it has to be fetched before the hit or the hit's sound
    // would go unheard.
    match_test::RecordingSound& sounds = m.Sounds();
    red.CommonGetHit();
    EXPECT_EQ(sounds.Count("sfx_player_hit"), 1);
    EXPECT_TRUE(red.invincible);
    EXPECT_EQ(m.mode->events, std::vector<std::string>{"PlayerHit R"});
    EXPECT_EQ(red.weaponManager->canShoot, c.firingAfterHit);
    EXPECT_EQ(red.playerEffects->currentEffect, PlayerEffect::TransparentPulse);

    // 2.8 s of invincibility: it ends in the first frame after the timer ran out.
    int frames = 0;
    while (red.invincible && frames < 1000) {
      m.Step();
      ++frames;
    }
    // 2.8 s at 60 frames a second is 168 frames. The two extra allow for the frame after the timer
    // runs out and for rounding in the summed time steps.
    EXPECT_GE(frames, 168);
    EXPECT_LE(frames, 170);
    EXPECT_EQ(red.weaponManager->canShoot, c.firingAfterInvincibility);
  }
}

// Both shots lie on the ship throughout, and only its invincibility changes between the steps. The
// boss shot must survive the first step untouched and then hit in the second, without being placed
// again.
TEST(Player, ShotsPassAnInvincibleShipAndTheirTagDecidesTheHit) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  m.scene.colliders->AddCollider(red.coll);
  red.SetInvincible();
  Projectile* through = Shot(m, "Projectile_Boss", {0.0f, -650.0f, 0.0f});
  Projectile* friendly = Shot(m, "Projectile_Player_B", {0.0f, -650.0f, 0.0f});
  m.Step();
  EXPECT_FALSE(through->stopDetection) << "not consumed: it flies on";
  EXPECT_TRUE(m.mode->events.empty());

  red.StopInvincible(true);
  m.Step();
  EXPECT_TRUE(through->stopDetection);
  EXPECT_FALSE(friendly->stopDetection) << "a tag the ship does not list passes harmlessly";
  EXPECT_EQ(m.mode->events, std::vector<std::string>{"PlayerHit R"});
  // A hit reported from the other device needs no shot of this one.
  red.StopInvincible(true);
  // Red does not list its own shots' tag, so the count stays at 1. Once "Forced" is in
  // opponentTags the same call counts, which shows that the list decides here too, with no
  // projectile involved.
  ColliderHit_MissingProjectile(red, "Projectile_Player_R");
  EXPECT_EQ(m.mode->events.size(), 1u);
  red.opponentTags.push_back("Forced");
  ColliderHit_MissingProjectile(red, "Forced");
  EXPECT_EQ(m.mode->events.size(), 2u);
}

TEST(Player, ExplodesLeavesTheRegistryAndIsRevivedInvincible) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  m.scene.colliders->AddCollider(red.coll);
  m.scene.lives->SetLives(1, false);
  m.Step();
  red.Explode();
  EXPECT_FALSE(red.game_object().active_self());
  EXPECT_TRUE(m.scene.slowMotion->isActive);
  // Red's box was the only one registered, so an empty list means that Explode took it out at
  // once, without waiting for a frame.
  EXPECT_TRUE(m.scene.colliders->entityColliders.empty());
  m.Step();
  EXPECT_TRUE(m.scene.explosion->startShockwave);

  m.scene.players->RevivePlayer(true);
  EXPECT_TRUE(red.game_object().active_self());
  EXPECT_TRUE(red.invincible);
  // Exactly one: revival puts the box back, and does not add it twice.
  EXPECT_EQ(m.scene.colliders->entityColliders.size(), 1u);
}

TEST(Player, FlyOutCrossesTheArenaWithoutTheInvincibilityClock) {
  MatchWorld m;
  m.PlaceShips();
  Player& red = *m.scene.red;
  Player& blue = *m.scene.blue;
  // The ship selection's speeds: Blue's negated for its mirrored controls.
  red.speed = 425.0f;
  blue.speed = -425.0f;
  for (Player* ship : {&red, &blue}) {
    ship->SetInvincible();
    ship->canMove = false;
    ship->GoForward();
  }
  m.Step(120);
  // After 120 frames, 2 s, the timer still holds its full length, so the invincibility cannot run
  // out while the ship flies off.
  EXPECT_FLOAT_EQ(red.invincibleTimer, red.invincibleLength);
  EXPECT_GT(red.transform().local_position().y, -650.0f) << "Red flies up, across the arena";
  EXPECT_LT(blue.transform().local_position().y, 650.0f) << "Blue flies down, across the arena";
  EXPECT_GT(red.forwardVelocity, 0.0f);
  // Equal distances from the two lines: the opposite signs of the speeds affect neither the
  // direction nor the pace of the flight.
  EXPECT_NEAR(red.transform().local_position().y + 650.0f, 650.0f - blue.transform().local_position().y, 1e-3f);
}

TEST(KeyControls, KeysAndPadsSteerRedAndTheDesktopBindingSteersBlue) {
  MatchWorld m;
  m.PlaceShips();
  kv::Input& input = kv::Input::ensure(m.world);
  struct Case {
    kv::Key key;
    bool red;
    bool right;
  };
  // Blue faces down: the key toward the screen's left turns it to its own right.
  for (const Case& c : std::vector<Case>{{kv::Key::Right, true, true},     {kv::Key::A, true, false},
                                         {kv::Key::D, true, true},         {kv::Key::J, false, true},
                                         {kv::Key::L, false, false},       {kv::Key::Pad1Right, true, true},
                                         {kv::Key::Pad1Left, true, false}, {kv::Key::Pad2Left, false, true},
                                         {kv::Key::Pad2Right, false, false}}) {
    Player& ship = c.red ? *m.scene.red : *m.scene.blue;
    // A queued key takes effect in the next step, so the press and the release each need a frame
    // before the flags are read.
    input.queue_key_down(c.key);
    m.Step();
    EXPECT_TRUE(c.right ? ship.moveRight : ship.moveLeft) << kv::key_name(c.key);
    input.queue_key_up(c.key);
    m.Step();
    EXPECT_FALSE(ship.moveRight || ship.moveLeft) << kv::key_name(c.key);
  }
  // A key the front end does not know moves nothing.
  input.queue_key_down(kv::Key::Unknown);
  m.Step();
  EXPECT_FALSE(m.scene.red->moveRight || m.scene.red->moveLeft || m.scene.blue->moveRight || m.scene.blue->moveLeft);
}

TEST(PlayerControls, TouchButtonsHoldTheMoveAndAreShownPerPlayer) {
  MatchWorld m;
  m.PlaceShips();
  kv::Input& input = kv::Input::ensure(m.world);
  PlayerControls& controls = *m.scene.controls;
  EXPECT_FALSE(controls.redRightControl->active_self()) << "hidden at creation";
  controls.ShowRed();
  EXPECT_TRUE(controls.redRightControl->active_self());
  EXPECT_FALSE(controls.blueRightControl->active_self());
  controls.ShowAll();
  m.Step();
  ASSERT_TRUE(input.hold_button("Red Right", true));
  m.Step();
  EXPECT_TRUE(m.scene.red->moveRight);
  input.hold_button("Red Right", false);
  m.Step();
  EXPECT_FALSE(m.scene.red->moveRight);
  ASSERT_TRUE(input.hold_button("Blue Left", true));
  m.Step();
  EXPECT_TRUE(m.scene.blue->moveLeft);
  controls.HideAll();
  EXPECT_FALSE(controls.blueLeftControl->active_self());
}

// The first pass, at normal time scale, sets the frame count that the other two must match. At
// scale 0 a slide on game time would never end; the cap of 1000 frames would then show up as a
// mismatch. The interface's canMove is true while the slide runs, and the ships' own canMove is
// true once it is over.
TEST(PlayerInterface, SlideInRunsOnRealTimeAndEnablesTheShips) {
  int normalFrames = -1;
  for (float timeScale : {1.0f, 0.0f, 0.4f}) {
    MatchWorld m;
    EXPECT_FLOAT_EQ(m.scene.red->transform().local_position().y, -1100.0f) << "waits off screen";
    m.world.time().time_scale = timeScale;
    m.scene.playerInterface->ShowPlayers();
    int frames = 0;
    while (m.scene.playerInterface->canMove && frames < 1000) {
      m.Step();
      ++frames;
    }
    if (normalFrames < 0) normalFrames = frames;
    EXPECT_EQ(frames, normalFrames) << "scale " << timeScale;
    EXPECT_LT(frames, 90) << "about a second";
    EXPECT_FLOAT_EQ(m.scene.red->transform().local_position().y, -650.0f);
    EXPECT_FLOAT_EQ(m.scene.blue->transform().local_position().y, 650.0f);
    EXPECT_TRUE(m.scene.red->canMove);
    EXPECT_TRUE(m.scene.blue->canMove);
  }
}

// The images of a row's icons in child order, and their Life components.
std::vector<Life*> Icons(kv::GameObject* row) {
  // The pointers hold only until the next SetLives, which replaces the icons.
  std::vector<Life*> out;
  for (kv::GameObject* icon : row->children()) out.push_back(icon->get_component<Life>());
  return out;
}

TEST(LifeRows, RebuildReplacesTheRowsAndSharedLivesShareOnePicture) {
  MatchWorld m;
  LifeManager& lives = *m.scene.lives;
  lives.SetLives(3, false);
  // The second call must replace the first row, not add to it: 3 icons, not 6. The counts are read
  // after a step.
  lives.SetLives(3, false);
  m.Step();
  EXPECT_EQ(lives.redLives->child_count(), 3u);
  EXPECT_EQ(lives.blueLivesBackground->child_count(), 3u);
  EXPECT_EQ(lives.GetLives(true), 3);
  auto* icon = lives.redLives->child(0);
  EXPECT_EQ(icon->get_component<kv::Image>()->sprite, lives.redSprite);
  // An icon's second child is its shadow. Both colours are given alpha 1 so that only the hue is
  // compared, since the icons are still invisible here.
  EXPECT_EQ(icon->child(1)->get_component<kv::Image>()->color.with_alpha(1), lives.redShadowColor.with_alpha(1));
  EXPECT_LE(icon->get_component<kv::Image>()->color.a, 0.0f) << "hidden until the interface fades in";

  lives.SetLives(4, true);
  m.Step();
  EXPECT_EQ(lives.blueLives->child_count(), 4u);
  for (kv::GameObject* row : {lives.redLives.get(), lives.blueLives.get()}) {
    for (kv::GameObject* shared : row->children()) {
      EXPECT_EQ(shared->get_component<kv::Image>()->sprite, lives.sharedSprite);
      EXPECT_EQ(shared->child(1)->get_component<kv::Image>()->color.with_alpha(1),
                lives.blueShadowColor.with_alpha(1))
          << "shared shadows take Blue's colour on both rows";
    }
  }
  lives.SetLives(0, false);
  m.Step();
  EXPECT_EQ(lives.redLives->child_count(), 0u);
  EXPECT_EQ(lives.GetLives(false), 0);
}

TEST(LifeRows, LosesFromTheFrontAndTheLastLostComesBackFirst) {
  MatchWorld m;
  LifeManager& lives = *m.scene.lives;
  lives.SetLives(3, false);
  m.Step();
  const std::vector<Life*> icons = Icons(lives.redLives.get());
  lives.LoseLife(true);
  EXPECT_FALSE(icons[0]->isActive);
  EXPECT_EQ(icons[0]->transform().local_scale().x, 15.0f) << "pops";
  lives.LoseLife(true);
  lives.LoseLife(true);
  EXPECT_EQ(lives.GetLives(true), 0);
  // A fourth loss on an empty row does nothing; the count does not go below zero.
  lives.LoseLife(true);
  EXPECT_EQ(lives.GetLives(true), 0);
  EXPECT_EQ(lives.GetLives(false), 3) << "the other row is untouched";
  m.Step(120);
  EXPECT_LT(icons[2]->transform().local_scale().x, 0.5f) << "shrinks away";

  // Losses ran 0, 1, 2, so returns run 2, 1, 0. The fourth ReceiveLife below finds the row full
  // and is ignored.
  lives.ReceiveLife(true);
  EXPECT_TRUE(icons[2]->isActive) << "the life lost last";
  EXPECT_FALSE(icons[1]->isActive);
  lives.ReceiveLife(true);
  lives.ReceiveLife(true);
  lives.ReceiveLife(true);
  EXPECT_EQ(lives.GetLives(true), 3) << "a full row takes no more";
  m.Step(120);
  EXPECT_NEAR(icons[0]->transform().local_scale().x, 9.0f, 0.01f);

  lives.LoseSharedLife();
  EXPECT_EQ(lives.GetLives(true), 2);
  EXPECT_EQ(lives.GetLives(false), 2);
  lives.ReceiveSharedLife();
  EXPECT_EQ(lives.GetLives(true), 3);
  EXPECT_EQ(lives.GetLives(false), 3);
  // icons[1] is active and serves as the reference speed. Losing an icon halves its speed, so a
  // second loss that counted would leave a quarter instead of a half.
  const float speed = icons[1]->scaleSpeed;
  icons[0]->LifeLost();
  icons[0]->LifeLost();
  EXPECT_FLOAT_EQ(icons[0]->scaleSpeed, speed * 0.5f) << "a lost icon loses only once";
}

TEST(LifeRows, IconsBuiltAfterTheFadeStayHiddenUntilTheNextShow) {
  MatchWorld m;
  m.scene.playerInterface->ShowInterfaces();
  m.Step(400);  // 5 s fade and then some
  m.scene.lives->SetLives(2, false);
  m.Step(30);
  auto* image = m.scene.lives->redLives->child(0)->get_component<kv::Image>();
  EXPECT_LE(image->color.a, 0.0f);
  m.scene.playerInterface->ShowInterfaces();
  m.Step(150);  // half the fade
  // 150 frames are 2.5 s of a 5 s fade, so alpha is 0.5. One frame is worth 1/300, about 0.0033,
  // which is more than the tolerance: the fade has to start in the very first frame after the
  // call.
  EXPECT_NEAR(image->color.a, 150.0f * kDt / 5.0f, 1e-3f);
  m.scene.playerInterface->HideInterfaces();
  m.Step(320);
  EXPECT_LE(image->color.a, 0.0f);
}

TEST(PlayerEffects, PulsesDimTheShipAndFlashesOnlyWhenIdle) {
  MatchWorld m;
  PlayerEffects& fx = *m.scene.red->playerEffects;
  kv::SpriteRenderer* sprite = fx.playerSprites[0].spriteRenderer.get();
  sprite->color = kv::Color(1.0f, 0.7f, 0.6f, 1.0f);  // the model's own tint, captured at the first frame
  m.Step();
  // A count of 0 starts nothing and leaves the effect idle; further down the same call is used to
  // end a running pulse.
  fx.TransparentPulse(0);
  EXPECT_EQ(fx.currentEffect, PlayerEffect::None);
  EXPECT_EQ(fx.currentPulseState, TransparentPulseState::DecreaseAlpha);

  fx.TransparentPulse(3);
  float lowest = 1.0f;
  int frames = 0;
  while (fx.currentEffect != PlayerEffect::None && frames < 2000) {
    m.Step();
    lowest = std::min(lowest, sprite->color.a);
    if (fx.transparentPulseAmount > 1) {
      EXPECT_LE(sprite->color.a, 0.75f + 1e-5f) << "earlier pulses a quarter dimmer";
    }
    ++frames;
  }
  // A deep blink that ends with the invincibility, not long after it.
  EXPECT_LE(frames * kDt, m.scene.red->invincibleLength);
  EXPECT_GT(frames * kDt, m.scene.red->invincibleLength - 0.4f);
  // The deepest point of a dimmed pulse is 0.15 * 0.75 = 0.1125. Without the dimming it would be
  // 0.15, which lies outside the tolerance.
  EXPECT_NEAR(lowest, 0.15f * 0.75f, 0.03f);
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);

  fx.TransparentPulse(3);
  m.Step(10);
  fx.Flash();
  EXPECT_EQ(fx.currentEffect, PlayerEffect::TransparentPulse) << "no flash during a pulse";
  // A new hit restores the colours first and pulses three times again.
  fx.TransparentPulse(3);
  EXPECT_EQ(fx.transparentPulseAmount, 3);
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);

  kv::SpriteRenderer* overlay = fx.playerSprites.back().spriteRenderer.get();
  EXPECT_EQ(overlay->sprite, "ship_flash");
  EXPECT_FLOAT_EQ(overlay->color.a, 0.0f) << "the white overlay never shows in a pulse";
  fx.StopFlash();
  // Flash is refused while a pulse runs, so the pulse is ended first.
  fx.TransparentPulse(0);
  fx.Flash();
  EXPECT_EQ(sprite->color, kv::Color::white());
  EXPECT_EQ(overlay->color, kv::Color::white()) << "the overlay carries the visible flash";
  frames = 0;
  while (fx.currentEffect == PlayerEffect::Flash && frames < 1000) {
    m.Step();
    ++frames;
  }
  EXPECT_EQ(fx.currentEffect, PlayerEffect::None);
  EXPECT_GT(frames, 10) << "fades back from white";
  EXPECT_LT(frames, 120);
  // Compared as packed colours, so that a remainder of the fade too small to show does not count.
  EXPECT_EQ(sprite->color.to_rgba32(), kv::Color(1.0f, 0.7f, 0.6f, 1.0f).to_rgba32());
  EXPECT_LT(overlay->color.a, 0.01f);
}

TEST(PlayerSwitcher, CountsDownAndTurnsThePlaygroundHalfATurn) {
  struct TextCase {
    float seconds;
    const char* text;
  };
  // The text is cut to tenths, not rounded: 4.96 gives "4.9" and 2.55 gives "2.5". A zero tenth is
  // dropped, so 5.0 gives "5" and 0.04 gives "0".
  for (const TextCase& c : std::vector<TextCase>{{4.96f, "4.9"}, {5.0f, "5"}, {0.04f, "0"}, {0.1f, "0.1"},
                                                 {2.55f, "2.5"}, {1.0f, "1"}})
    EXPECT_EQ(PlayerSwitcher::CountdownText(c.seconds), c.text) << c.seconds;

  MatchWorld m;
  PlayerSwitcher& s = *m.scene.switcher;
  EXPECT_FALSE(s.content->active_self());
  s.StartCounter();
  EXPECT_TRUE(s.content->active_self());
  m.Step(3);
  // Three frames take 0.05 s off the 5 s, and 4.95 is cut to "4.9".
  EXPECT_EQ(s.redText->text, "4.9");
  EXPECT_EQ(s.blueText->text, s.redText->text);
  std::vector<std::string> shown;
  int frames = 3;
  while (!s.switched && frames < 400) {
    m.Step();
    ++frames;
    shown.push_back(s.redText->text);
  }
  // The counter is already refilled in the frame that switches, so the last text is a full "5" and
  // the "0" stands one frame earlier.
  EXPECT_EQ(shown.back(), "5") << "the frame of the switch";
  EXPECT_EQ(shown[shown.size() - 2], "0");
  // Negating both axes is a half turn; negating one alone would mirror the arena.
  EXPECT_FLOAT_EQ(m.scene.playground->transform().local_scale().x, -1.0f);
  EXPECT_FLOAT_EQ(m.scene.playground->transform().local_scale().y, -1.0f);
  // The countdown goes on without another StartCounter: 300 frames, 5 s, later the second switch
  // turns the arena back.
  m.Step(300);
  EXPECT_FALSE(s.switched);
  EXPECT_FLOAT_EQ(m.scene.playground->transform().local_scale().x, 1.0f);
}

}  // namespace
