// Versus on the real main scene: the arena's lock, the two selection steps,
// the shoot buttons and keys, lives, the fire-rate escalation, the reload
// display and the end of a match with its stored keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../scenes/menu_fixture.h"
#include "bot/Autoplay.h"
#include "core/GameModeManager.h"
#include "core/Warning.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/input.h"
#include "players/KeyBindings.h"
#include "players/Player.h"
#include "players/PlayerManager.h"
#include "scenes/game_scenes.h"
#include "scenes/main_scene.h"
#include "shell/MenuManager.h"
#include "versus/ArenaButton.h"
#include "versus/VersusManager.h"
#include "versus/VersusSpeedManager.h"
#include "versus/Weapon_VS_Default.h"
#include "engine/sprite_renderer.h"
#include "weapons/Projectile.h"
#include "weapons/Projectile_Weapon_Laser.h"
#include "weapons/WeaponManager.h"

namespace {

// Five is the lowest stored count that opens the arena: the first test finds it still locked at 4.
// Most tests pass this function to Menu to fill the store.
void ArenaOpen(kv::Store& store) { store.set_int("bossFight_Plays", 5); }

int Stored(Menu& menu, const std::string& key) { return kv::StoreService::Of(menu.world).get_int(key); }

// The result is a plain pointer into the current scene, so it is good only while that scene's ship
// lives.
Player* Ship(bool isRed) {
  PlayerManager* players = PlayerManager::Instance();
  return (isRed ? players->redPlayer : players->bluePlayer).get();
}

// Looks up the hand's current selection on each call. SelectWeapon_VS can change that selection,
// so fetch the gun again after it instead of keeping an earlier pointer.
Weapon_VS* Gun(bool isRed, bool isLeft) {
  WeaponManager* w = Ship(isRed)->weaponManager.get();
  return (isLeft ? w->selectedVSWeapon_L : w->selectedVSWeapon_R).get();
}

// From the boss-fight screen to a running match, as two players do it: the
// bar's fourth key, PLAY, then both ready twice (ships, then weapons).
void StartMatch(Menu& menu) {
  menu.Key(kv::Key::Num4);
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller still runs
  // on and must check what it depends on.
  ASSERT_EQ(MenuManager::Instance()->currentState, MenuState::ArenaState);
  menu.Press(korvane::buttons::kVersus);
  // The same two buttons serve both steps. The first pass ends the ship step and clears both ready
  // flags, and the second pass ends the weapon step and starts the match.
  for (int step = 0; step < 2; ++step) {
    menu.Press(korvane::buttons::kRedVersusReady);
    menu.Press(korvane::buttons::kBlueVersusReady);
  }
  // At 60 frames a second this is 2.5 s. The fire-rate test meets a clock that has already run for
  // this time, so it works out the elapsed part first.
  menu.Step(150);  // the fight announcement, then shots may fly
}

// A null warning marks the open case. The number in the text is five less the plays, so 3 plays
// give "play 2 more", and a missing key counts as 0 and gives 5.
TEST(Versus, TheArenaOpensAfterFiveBossFightsAndItsBadgeShowsOnce) {
  struct Case {
    int plays;  // -1: the key is missing
    const char* warning;
  };
  const Case cases[] = {{-1, "To unlock the Arena, play 5 more Boss Fights"},
                        {3, "To unlock the Arena, play 2 more Boss Fights"},
                        {4, "To unlock the Arena, play 1 more Boss Fights"},
                        {5, nullptr}};
  for (const Case& c : cases) {
    Menu menu([&](kv::Store& store) {
      if (c.plays >= 0) store.set_int("bossFight_Plays", c.plays);
      else store.remove("bossFight_Plays");
    });
    // Stats creates its keys at the start; a missing count reads as none played.
    if (c.plays < 0) kv::StoreService::Of(menu.world).remove("bossFight_Plays");
    const bool open = c.warning == nullptr;
    EXPECT_EQ(menu.Shown("Bar Arena/Arena Lock"), !open) << c.plays;
    EXPECT_EQ(menu.Shown("Bar Arena/Arena New"), open) << c.plays;
    // The key is pressed in the locked cases too: there the state must not change, the warning
    // must appear and Arena_Opened must stay unwritten, or the badge would be used up before the
    // arena opens.
    menu.Key(kv::Key::Num4);
    EXPECT_EQ(MenuManager::Instance()->currentState == MenuState::ArenaState, open) << c.plays;
    if (!open) {
      EXPECT_EQ(Warning::Instance()->warningText->text, c.warning);
      EXPECT_FALSE(kv::StoreService::Of(menu.world).exists("Arena_Opened"));
    } else {
      EXPECT_EQ(Stored(menu, "Arena_Opened"), 1);
      EXPECT_FALSE(menu.Shown("Bar Arena/Arena New")) << "opening clears the badge";
    }
  }
  // A second menu starts with Arena_Opened already stored, as a later session would. The play
  // count is the same as in the open case above, so only that key can keep the badge away.
  Menu again([](kv::Store& store) {
    ArenaOpen(store);
    store.set_int("Arena_Opened", 1);
  });
  EXPECT_FALSE(again.Shown("Bar Arena/Arena Lock"));
  EXPECT_FALSE(again.Shown("Bar Arena/Arena New")) << "once opened, never new again";
}

TEST(Versus, BothPlayersReadyAdvancesEachSelectionStepOnce) {
  Menu menu(ArenaOpen);
  VersusManager* mode = VersusManager::Instance();
  // Calls the manager directly, before the versus screen has made it the current mode. A flag kept
  // from here would let a single press end the ship step later.
  mode->PlayerReady(true);
  EXPECT_FALSE(mode->redReady) << "ignored while another mode is current";
  menu.Key(kv::Key::Num4);
  menu.Press(korvane::buttons::kVersus);
  ASSERT_EQ(GameModeManager::Current(), mode);
  EXPECT_TRUE(menu.Shown("Versus Ship Selection"));
  menu.Press(korvane::buttons::kRedVersusReady);
  menu.Press(korvane::buttons::kRedVersusReady);
  EXPECT_TRUE(mode->isSpaceship) << "one player twice is not both";
  // Red pressed twice and Blue's one press still completes the step, so a second press does not
  // take readiness back.
  menu.Press(korvane::buttons::kBlueVersusReady);
  menu.Step(10);  // the ship step leaves a second after
  EXPECT_FALSE(mode->isSpaceship);
  // Both flags must be cleared between the steps. If Red's were left set, Blue's next press alone
  // would start the match.
  EXPECT_FALSE(mode->redReady || mode->blueReady);
  EXPECT_TRUE(menu.Shown("Versus Weapon Selection"));
  EXPECT_FALSE(menu.Shown("Versus Ship Selection"));
  EXPECT_TRUE(mode->inSelection);
  // Blue goes first this time, which shows that the order of the two players does not matter.
  menu.Press(korvane::buttons::kBlueVersusReady);
  EXPECT_FALSE(mode->matchStarted);
  menu.Press(korvane::buttons::kRedVersusReady);
  EXPECT_TRUE(mode->matchStarted);
  EXPECT_FALSE(mode->inSelection);
  EXPECT_TRUE(mode->CanPause());
}

TEST(Versus, AMatchToAWinnerThroughKeysStoresItsCounts) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  VersusManager* mode = VersusManager::Instance();
  ASSERT_TRUE(mode->GetMatchInProgress());
  // Each of the four hands adds one to the counter of its weapon, and all hold weapon 1 by
  // default, hence 4. Ships are counted once per player, hence 2 below.
  EXPECT_EQ(Stored(menu, "versus_Gun1"), 4) << "both hands of both ships";
  EXPECT_EQ(Stored(menu, "used_ship1"), 2);
  EXPECT_EQ(Stored(menu, "option_gamespeed"), 0) << "game speed 1 is not counted";
  // Both ships stand in the middle: Red's shots from Q and Up reach Blue.
  bool blueKeptFiring = false;
  // Three hits decide the match, but presses made during a reload fire nothing, so there is room
  // for many more. The limit of 40 ends the loop if no shot lands, and the check after it then
  // fails.
  for (int i = 0; i < 40 && !mode->over(); ++i) {
    menu.Key(i % 2 == 0 ? kv::Key::Q : kv::Key::Up);
    // Sampled only after Blue has lost a life and while the match still runs, because the end of a
    // match turns both ships' guns off. The flag stays false if no such moment comes, so the later
    // check also proves that one did.
    if (mode->blueLives < 3 && !mode->over()) blueKeptFiring = Ship(false)->weaponManager->canShoot;
  }
  ASSERT_TRUE(mode->over());
  EXPECT_TRUE(mode->redWon());
  EXPECT_TRUE(blueKeptFiring) << "a hit in versus leaves the hit ship's guns on";
  EXPECT_EQ(mode->blueLives, 0);
  EXPECT_EQ(mode->redLives, 3);
  EXPECT_FALSE(mode->GetMatchInProgress());
  EXPECT_EQ(Stored(menu, "versus_Plays"), 1);
  EXPECT_EQ(Stored(menu, "versus_RedWins"), 1);
  EXPECT_EQ(Stored(menu, "versus_BlueWins"), 0);
  // Four seconds bring up the victory screen, and five more are allowed for its menu button before
  // the back key is tried.
  menu.Step(4 * 60);
  EXPECT_TRUE(menu.Shown("Red Victory Screen/Victory Duo"));
  menu.Step(5 * 60);  // the menu button comes a while later
  EXPECT_FALSE(menu.Shown("Blue Victory Screen"));
  menu.Back();  // the back key takes the winner's menu button
  menu.Step(5);
  ASSERT_NE(MenuManager::Instance(), nullptr);
  EXPECT_FALSE(menu.Shown("Red Victory Screen")) << "back in a fresh menu";
}

// Every shoot key and pad button of the one table fires its own hand, and
// only that one.
TEST(Versus, EachShootBindingFiresItsHandAlone) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  for (const keys::ShootBinding& binding : keys::kVersusShoot) {
    // Every gun is made ready before each binding, so shots from earlier rounds cannot matter. The
    // gun that fires restarts at 0 and reads about 0.03 two frames later, well under the limit of
    // 1 used below.
    for (bool isRed : {true, false})
      for (bool isLeft : {true, false}) Gun(isRed, isLeft)->reloadCounter = 100.0f;
    kv::Input::ensure(menu.world).tap_key(binding.key);
    menu.Step(2);
    for (bool isRed : {true, false})
      for (bool isLeft : {true, false}) {
        // Exactly one of the four hands matches a binding, so the comparison checks both that this
        // hand fired and that the other three did not.
        const bool bound = isRed == binding.isRed && isLeft == binding.isLeft;
        EXPECT_EQ(Gun(isRed, isLeft)->reloadCounter < 1.0f, bound)
            << kv::key_name(binding.key) << (isRed ? " Red" : " Blue") << (isLeft ? " left" : " right");
      }
  }
}

TEST(Versus, TheLastLifeEndsOnThatHitAndLaterHitsChangeNothing) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  VersusManager* mode = VersusManager::Instance();
  // With one life each, a single hit decides the match. The argument of PlayerHit names the ship
  // that was hit: false is Blue, so Red wins.
  mode->redLives = 1;
  mode->blueLives = 1;
  mode->PlayerHit(false);
  EXPECT_TRUE(mode->over());
  EXPECT_TRUE(mode->redWon());
  // Red also has one life, so a counted hit would leave 0 and could turn the result round. Lives,
  // winner and the stored play count must all stay as the first hit left them.
  mode->PlayerHit(true);
  EXPECT_EQ(mode->redLives, 1) << "the match was already decided";
  EXPECT_TRUE(mode->redWon());
  EXPECT_EQ(Stored(menu, "versus_Plays"), 1);
  // The deciding hit turns off the guns of winner and loser alike, unlike an earlier hit, which
  // leaves them on.
  EXPECT_FALSE(Ship(false)->weaponManager->canShoot);
  EXPECT_FALSE(Ship(true)->weaponManager->canShoot);
}

TEST(Versus, TheReloadDisplayCountsDownAndAPressFiresOnlyWhenReady) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  Weapon_VS* gun = Gun(true, true);
  WeaponManager* weapons = Ship(true)->weaponManager.get();
  gun->reloadTime = 1.0f;
  // Starts one frame early so that the single step brings the counter to 0.37. With a reload of 1
  // s, 0.63 s remain: the text is cut to "0.6" while the fill keeps the full 0.63.
  gun->reloadCounter = 0.37f - 1.0f / 60.0f;
  menu.Step(1);
  EXPECT_EQ(gun->cooldownTimer->text, "0.6");
  EXPECT_NEAR(gun->cooldownBackground->fill_amount, 0.63f, 1e-3f);
  EXPECT_EQ(gun->shootReady->text, "");

  gun->reloadCounter = 0.99f;
  weapons->ShootVS(true);
  EXPECT_NEAR(gun->reloadCounter, 0.99f, 1e-6f) << "a press before the end fires nothing";
  gun->reloadCounter = 1.0f;
  // The display follows the counter only when a frame runs, so the step is needed before "Shoot!"
  // can be read. The shot below clears the label at once, without a step.
  menu.Step(1);
  EXPECT_EQ(gun->shootReady->text, "Shoot!");
  EXPECT_EQ(gun->cooldownTimer->text, "");
  EXPECT_EQ(gun->cooldownBackground->fill_amount, 0.0f);
  weapons->ShootVS(true);
  EXPECT_EQ(gun->reloadCounter, 0.0f);
  EXPECT_EQ(gun->shootReady->text, "");

  gun->reloadCounter = 0.2f;
  weapons->ShootVS_Other(true);
  EXPECT_EQ(gun->reloadCounter, 0.0f) << "a forced press ignores the cooldown and restarts it";
}

// Each member of data/versus_weapons.json, fired once from Red's left hand:
// shots at once and after its burst, and the speed and size of the first.
TEST(Versus, EachWeaponFiresItsPatternOnOnePress) {
  struct Case {
    int id;
    int atOnce;
    int afterBurst;
    float speed;  // of the first shot, times the template's speed
    float scale;  // of the first shot, times the template's size
  };
  // Row 7 fires one shot at once and has four after its burst, so three follow later. Row 9 fires
  // three together at 0.3 of the template's speed and twice its size.
  const Case cases[] = {{1, 1, 1, 0.5f, 1.0f}, {2, 1, 1, 0.9f, 1.0f}, {3, 2, 2, 0.5f, 1.0f}, {4, 2, 2, 0.5f, 1.0f},
                        {5, 1, 1, 0.3f, 2.0f}, {6, 1, 1, 0.0f, 1.0f}, {7, 1, 4, 0.5f, 1.0f}, {8, 1, 3, 0.5f, 1.0f}, {9, 3, 3, 0.3f, 2.0f}};
  Menu menu(ArenaOpen);
  StartMatch(menu);
  WeaponManager* weapons = Ship(true)->weaponManager.get();
  kv::GameObject* shots = weapons->projectileParent.get();
  for (const Case& c : cases) {
    // Counted from an empty sky: the last case's shots are gone.
    for (kv::GameObject* shot : std::vector<kv::GameObject*>(shots->children())) menu.world.destroy(shot);
    menu.Step(1);
    weapons->SelectWeapon_VS(c.id, true, nullptr);
    Weapon_VS* gun = Gun(true, true);
    ASSERT_EQ(gun->id, c.id);
    gun->Activate();
    // Setting the counter to the full reload time makes the gun ready without waiting, whatever
    // its reload is.
    gun->reloadCounter = gun->reloadTime;
    // An unfired copy of the template gives the base speed and size. It is not placed under the
    // shots' parent, so it does not disturb the counts, and it is destroyed at the end of the
    // round.
    const kv::GameObject* model = menu.world.instantiate(gun->projectileTemplate);
    const float templateSpeed = model->get_component<Projectile>()->speed;
    const float templateScale = model->transform().local_scale().x;
    // This is both the base for counting and the index of the first new shot, as new shots are
    // added at the end. The ASSERT on the count must come before that index is used, or it could
    // run past the list.
    const std::size_t before = shots->children().size();
    weapons->ShootVS(true);
    ASSERT_EQ(shots->children().size() - before, static_cast<std::size_t>(c.atOnce)) << c.id;
    const Projectile* first = shots->children()[before]->get_component<Projectile>();
    EXPECT_NEAR(first->speed, templateSpeed * c.speed, 1e-3f) << c.id;
    EXPECT_NEAR(shots->children()[before]->transform().local_scale().x, templateScale * c.scale, 1e-4f) << c.id;
    menu.Step(30);  // 0.5 s: every burst is out
    EXPECT_EQ(shots->children().size() - before, static_cast<std::size_t>(c.afterBurst)) << c.id;
    menu.world.destroy(const_cast<kv::GameObject*>(model));
  }
}

// The versus laser over Blue's ship: the beam shows at once on the middle
// line, hurts only from its second second on, and after six ticks is spent:
// it neither hurts nor changes colour any more.
TEST(Versus, TheLaserHurtsFromItsSecondSecondForSixTicksThenIsSpent) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  VersusManager* mode = VersusManager::Instance();
  WeaponManager* weapons = Ship(true)->weaponManager.get();
  weapons->SelectWeapon_VS(6, true, nullptr);
  Weapon_VS* laser = Gun(true, true);
  ASSERT_EQ(laser->id, 6);
  laser->Activate();
  laser->reloadCounter = laser->reloadTime;
  weapons->ShootVS(true);
  Projectile_Weapon_Laser* beam = nullptr;
  for (kv::GameObject* shot : weapons->projectileParent->children())
    if (auto* b = shot->get_component<Projectile_Weapon_Laser>()) beam = b;
  ASSERT_NE(beam, nullptr);
  EXPECT_TRUE(beam->isVersus);
  EXPECT_NEAR(beam->transform().position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(beam->transform().position().x, Ship(false)->transform().position().x, 100.0f) << "under Blue";
  // 87 frames end at 1.45 s, just before the first tick: one harmless second, then the half second
  // of the damage clock, puts it at 1.5 s. The next six frames pass it.
  menu.Step(static_cast<int>(1.45f * 60));
  EXPECT_EQ(beam->damageAmount, 0) << "harmless for its first second and the half second after";
  EXPECT_EQ(mode->blueLives, 3);
  menu.Step(static_cast<int>(0.1f * 60));
  EXPECT_EQ(beam->damageAmount, 1);
  EXPECT_EQ(mode->blueLives, 2) << "the first tick hit Blue";
  // This reaches about 4.15 s. Ticks at 1.5, 2, 2.5, 3, 3.5 and 4 s make six, which is the cap.
  menu.Step(static_cast<int>(2.6f * 60));
  ASSERT_NE(beam->game_object().parent(), nullptr);
  EXPECT_EQ(beam->damageAmount, 6);
  // A colour set by the test itself: if the spent beam still wrote its colour, the green value
  // would no longer read 0.9.
  const kv::Color painted(0.1f, 0.9f, 0.1f, 1.0f);
  beam->projectileSprites.front()->color = painted;
  beam->damageCounter = 0.0f;
  menu.Step(3);
  EXPECT_EQ(beam->damageAmount, 6) << "spent";
  EXPECT_EQ(beam->projectileSprites.front()->color.g, painted.g) << "its colour stands still";
  menu.Step(60);
  // Searches the parent's children instead of using the beam pointer, whose object may be gone by
  // now.
  EXPECT_TRUE(std::none_of(weapons->projectileParent->children().begin(), weapons->projectileParent->children().end(),
                           [](kv::GameObject* o) { return o->get_component<Projectile_Weapon_Laser>() != nullptr; }))
      << "and then it goes";
}

TEST(Versus, CooldownSecondsShowOneDecimalCutTowardsZero) {
  const std::pair<float, const char*> cases[] = {{0.63f, "0.6"}, {2.0f, "2"},   {2.39f, "2.3"},
                                                 {0.05f, "0"},   {1.99f, "1.9"}, {10.0f, "10"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Weapon_VS::OneDecimalText(value), text) << value;
}

TEST(Versus, FireRateRisesFourTimesNineSecondsApartThenStops) {
  Menu menu(ArenaOpen);
  StartMatch(menu);
  VersusSpeedManager* speed = VersusSpeedManager::Instance();
  ASSERT_EQ(speed->dots.size(), 5u);
  EXPECT_EQ(speed->level, 1);
  Weapon_VS* gun = Gun(false, false);
  const float start = gun->reloadTime;
  // The match began 2.5 seconds ago (the selection's last ready).
  const float elapsed = 9.0f - speed->currentCounter;
  int raises = 0;
  // The fourth raise is due at 36 s. Running to 46 s passes 45 s, where a fifth would fall if the
  // escalation did not stop.
  for (float t = elapsed; t < 46.0f; t += 1.0f / 60.0f) {
    const int before = speed->level;
    menu.Step(1);
    if (speed->level != before) {
      ++raises;
      EXPECT_NEAR(t, 9.0f * static_cast<float>(raises), 0.05f) << "raise " << raises;
    }
  }
  EXPECT_EQ(raises, 4);
  EXPECT_EQ(speed->level, 5);
  EXPECT_FALSE(speed->matchStarted) << "after the last dot the escalation stops";
  // Each raise multiplies the reload time by 0.89, so four leave about 0.627 of it: 2 s would
  // become about 1.25 s.
  EXPECT_NEAR(gun->reloadTime, start * std::pow(0.89f, 4.0f), 1e-4f);
  for (const auto& dot : speed->dots) EXPECT_GE(dot->color.a, 0.99f);
}

TEST(Versus, WinCountersAndTheSecondBossViews) {
  Menu menu([](kv::Store& store) {
    ArenaOpen(store);
    store.set_int("versus_RedWins", 7);
    store.set_int("versus_BlueWins", 4);
  });
  menu.Key(kv::Key::Num4);  // the screen wakes when it first opens
  Stats_Versus* stats = Stats_Versus::Instance();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->redWinsText->text, "7");
  EXPECT_EQ(stats->blueWinsText->text, "4");
  stats->ResetStats();
  EXPECT_EQ(stats->redWinsText->text, "0");
  EXPECT_EQ(Stored(menu, "versus_BlueWins"), 0);

  kv::GameObject* holder = menu.world.create_object("Requirement");
  auto* requirement = holder->add_component<Versus_Requirement>();
  requirement->versusAvailable = menu.world.create_object("Available", holder);
  requirement->versusLocked = menu.world.create_object("Locked", holder);
  // Minus one stands for a missing key, which must read as no defeats. One defeat is enough to
  // switch the views, and checking both each round shows that they are never on together.
  for (const int defeats : {-1, 0, 1}) {
    if (defeats < 0) kv::StoreService::Of(menu.world).remove("boss2_Defeats");
    else kv::StoreService::Of(menu.world).set_int("boss2_Defeats", defeats);
    requirement->Open();
    EXPECT_EQ(requirement->versusAvailable->active_self(), defeats > 0) << defeats;
    EXPECT_EQ(requirement->versusLocked->active_self(), defeats <= 0) << defeats;
  }
}

// `--autoplay versus`: the bot takes the bar to the arena and plays a match
// out, or reports the lock.
// The bot through the real flow: "locked" while the arena is, else a match
// to a winner; with a seed it taps each hand's entry to a weapon of its
// own, so its matches fire more than the default.
TEST(Versus, TheBotPlaysAMatchToAWinnerOrReportsTheLock) {
  struct Case {
    bool open;
    bool seeded;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.open ? "open" : "locked") + (c.seeded ? ", seeded" : ""));
    kv::World world;
    kv::World::Scope scope(world);
    ASSERT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    // The store is filled and the bot installed before the scene loads, so both are in place when
    // it starts.
    kv::Store& store = kv::StoreService::Of(world);
    if (c.open) ArenaOpen(store);
    AutoplayConfig config;
    config.mode = "versus";
    if (c.seeded) {
      // A fixed seed makes the bot's random picks the same on every run.
      world.random().set_seed(11);
      config.pickLoadout = true;
    }
    Autoplay& bot = InstallAutoplay(world, config);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
    // Runs until the world asks to quit, for at most ten minutes of game time. A bot that gets
    // stuck therefore fails the next check instead of hanging the test.
    for (int frame = 0; frame < 60 * 600 && !world.quit_requested(); ++frame) world.step(1.0f / 60.0f);
    ASSERT_TRUE(world.quit_requested());
    if (!c.open) {
      EXPECT_EQ(bot.result, "locked");
      EXPECT_EQ(store.get_int("versus_Plays"), 0);
      continue;
    }
    ASSERT_TRUE(bot.result == "red" || bot.result == "blue") << bot.result;
    EXPECT_EQ(store.get_int("versus_Plays"), 1);
    EXPECT_EQ(store.get_int(bot.result == "red" ? "versus_RedWins" : "versus_BlueWins"), 1);
    int counted = 0;
    // The sum covers all nine weapons, so it stays 4 whatever the bot picks. For a seeded run,
    // weapon 1 below 4 means that at least one hand took another.
    for (int id = 1; id <= 9; ++id) counted += store.get_int("versus_Gun" + std::to_string(id));
    EXPECT_EQ(counted, 4) << "each of the four hands counted once";
    if (c.seeded) {
      EXPECT_LT(store.get_int("versus_Gun1"), 4) << "not every hand kept the default";
    } else {
      EXPECT_EQ(store.get_int("versus_Gun1"), 4);
    }
    const std::string summary = bot.Summary(world);
    EXPECT_NE(summary.find("\"result\":\"" + bot.result + "\""), std::string::npos) << summary;
  }
}

}  // namespace
