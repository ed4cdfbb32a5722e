// The boss fight mode, its upgrades, bonus lives and windows on the real
// main scene, driven through the mode's operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../scenario/campaign_fixture.h"
#include "backend/EventManager.h"
#include "backend/GameEvent_Halloween.h"
#include "bosses/Boss.h"
#include "bosses/BossHealthBar.h"
#include "bosses/BossManager.h"
#include "core/ColliderManager.h"
#include "core/Warning.h"
#include "core/Window.h"
#include "economy/SpaceshipManager.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/layout_row.h"
#include "engine/text.h"
#include "modes/BonusLife.h"
#include "modes/BossFightManager.h"
#include "modes/Collectable_Disc.h"
#include "modes/ControlsHint.h"
#include "modes/DefeatedManager.h"
#include "modes/DrawingLayer.h"
#include "modes/PauseWindow.h"
#include "modes/RecordLines.h"
#include "modes/ResumeCountdown.h"
#include "modes/Upgrade.h"
#include "modes/UpgradeManager.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "shell/Manager.h"
#include "weapons/Projectile.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

namespace {

using campaign_test::CampaignWorld;

// Every test below builds on this scene. The two steps come before Instance() is asked for the
// mode, so that the loaded scene has run first. The mode belongs to the scene, and the pointer is
// only good while this world lives.
struct Campaign : CampaignWorld {
  BossFightManager* mode = nullptr;
  Campaign() {
    Step(2);
    mode = BossFightManager::Instance();
  }
  // Set-up as the menu does it, then both players ready.
  void Begin(bool solo, int difficulty, bool sharedLife = false, bool lastChance = false) {
    // The order matters: SetDifficulty(2) switches shared life and last chance off again, so the
    // options have to be toggled before it to see that effect. The toggles flip an option. Their
    // argument is not the new value, since passing false here turns the option on.
    mode->SetPlayers(solo);
    if (sharedLife) mode->ToggleSharedLife(false);
    if (lastChance) mode->ToggleLastChance(false);
    mode->SetDifficulty(difficulty);
    mode->PlayerReady(true);
    if (!solo) mode->PlayerReady(false);
  }
  // The banner is free for the next message.
  void ClearWarning() {
    // Warning ignores a new message while an earlier one is still coming in. A test that expects a
    // second text has to end the first by hand, or it would read the old text again.
    Warning::Instance()->animator->stop();
    Warning::Instance()->WarningOver();
  }
  // The first component of that class in the scene.
  template <class T>
  T* Find() {
    // Returns the first match in the scene's object order, or null when there is none, so callers
    // assert on the result before using it. The component stays owned by its object.
    for (const auto& object : world.objects())
      if (auto* t = object->get_component<T>()) return t;
    return nullptr;
  }
  Player* Red() { return mode->playerRed.get(); }
  Player* Blue() { return mode->playerBlue.get(); }
  std::string WarningText() { return Warning::Instance()->warningText->text; }
};

// Normal difficulty gives 3 lives, so three direct hits bring Red down while Blue keeps the match
// running. Beating the level is what brings Red back, with 1 life, and that spends the last chance
// for both sides.
TEST(BossFight, LastChanceBringsTheFallenPartnerBackAndWithholdsTheTickets) {
  Campaign c;
  c.Begin(false, 1, false, true);
  EXPECT_TRUE(c.mode->lastChanceRed->active_self());
  c.UntilBoss();
  // The level is set by hand instead of being played up to, so the win below is recorded under
  // boss3_record.
  c.mode->currentLevel = 3;
  for (int i = 0; i < 3; ++i) c.mode->PlayerHit(true);
  EXPECT_TRUE(c.mode->matchStarted) << "the partner fights on";
  EXPECT_FALSE(c.Red()->game_object().active_self());
  EXPECT_TRUE(c.mode->IsPlayerWaitingForLastChance());
  // UntilBoss has to run first, because front() needs a boss in the list. While a partner waits to
  // come back, this boss pays 0 tickets.
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  EXPECT_EQ(BossManager::Instance()->TicketsFor(*boss), 0);

  c.mode->LevelDefeated();
  EXPECT_EQ(c.mode->redLives, 1);
  EXPECT_FALSE(c.mode->lastChance);
  EXPECT_TRUE(c.Red()->game_object().active_self());
  EXPECT_EQ(c.WarningText(), "Last Chance");
  EXPECT_FALSE(c.mode->lastChanceRed->active_self());
  EXPECT_FALSE(c.mode->lastChanceBlue->active_self());
  EXPECT_EQ(c.store().get_int("boss3_record"), 1);

  // A second fall with the partner alive ends the fight.
  c.mode->PlayerHit(true);
  EXPECT_FALSE(c.mode->matchStarted);
}

// Level 10 is the last, so there is no further level for a fallen Blue to return in. Nobody counts
// as waiting, the boss pays its tickets, and the win adds one to the play counter.
TEST(BossFight, LastChanceOnTheFinalLevelPaysAndWins) {
  Campaign c;
  c.Begin(false, 1, false, true);
  c.UntilBoss();
  c.mode->currentLevel = 10;
  for (int i = 0; i < 3; ++i) c.mode->PlayerHit(false);
  EXPECT_FALSE(c.mode->IsPlayerWaitingForLastChance());
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  EXPECT_GT(BossManager::Instance()->TicketsFor(*boss), 0);
  c.mode->LevelDefeated();
  EXPECT_TRUE(c.mode->won());
  EXPECT_EQ(c.store().get_int("bossFight_Plays"), 1);
}

// The shared pool starts at 4 and is cut to 1 here so that a single hit empties it. Only Blue is
// hit, yet both ships go, and the play counter must rise by 1, not by 1 for each ship.
TEST(BossFight, SharedLifeAtOneLosesBothShipsOnTheNextHit) {
  Campaign c;
  c.Begin(false, 1, true);
  EXPECT_EQ(LifeManager::Instance()->GetLives(true), 4);
  c.UntilBoss();
  c.mode->sharedLives = 1;
  c.mode->PlayerHit(false);
  EXPECT_FALSE(c.mode->matchStarted);
  EXPECT_FALSE(c.Red()->game_object().active_self());
  EXPECT_FALSE(c.Blue()->game_object().active_self());
  EXPECT_EQ(c.store().get_int("bossFight_Plays"), 1) << "one defeat, counted once";
}

// Both options are armed first so that choosing hard has something to switch off. Toggling last
// chance already clears shared life, because the two exclude each other.
TEST(BossFight, HardDifficultyForcesTheOptionsOffAndHasNoBonusLives) {
  Campaign c;
  c.mode->SetPlayers(false);
  c.mode->ToggleSharedLife(false);
  c.mode->ToggleLastChance(false);  // excludes shared life
  EXPECT_FALSE(c.mode->sharedLife);
  EXPECT_TRUE(c.mode->lastChance);
  c.mode->SetDifficulty(2);
  EXPECT_FALSE(c.mode->sharedLife);
  EXPECT_FALSE(c.mode->lastChance);
  EXPECT_FALSE(c.mode->hasBonusLife);
  EXPECT_EQ(c.mode->redLives, 1);
  EXPECT_EQ(c.mode->playerMaxLives, 1);
  c.mode->PlayerReady(true);
  c.mode->PlayerReady(false);
  // 45 seconds of steps, longer than the 40 second upper limit between bonus lives on normal, so
  // an empty scene does not just mean that the first one is late.
  c.Step(60 * 45);
  EXPECT_EQ(c.world.find("Bonus Life(Clone)"), nullptr);
  EXPECT_EQ(c.store().get_int("option_hard"), 1);
}

TEST(BossFight, SoloBonusLivesComeEvery10To40SecondsTowardsRed) {
  Campaign c;
  c.Begin(true, 1);
  EXPECT_FLOAT_EQ(c.mode->bossHealthModifier, 1.0f);
  EXPECT_FLOAT_EQ(c.mode->bonusLifeLow, 10.0f);
  EXPECT_FLOAT_EQ(c.mode->bonusLifeHigh, 40.0f);
  // The spawns are called directly with no step in between, so none has moved or left the arena
  // and the timer adds none of its own. That is why the count can be exactly 40.
  for (int i = 0; i < 40; ++i) c.mode->SpawnBonusLife();
  int count = 0;
  for (const auto& object : c.world.objects()) {
    auto* life = object->get_component<BonusLife>();
    if (life == nullptr) continue;
    ++count;
    EXPECT_LT(life->direction.y, 0.0f);
    EXPECT_GT(object->transform().local_scale().y, 0.0f);
    EXPECT_LE(std::abs(object->transform().local_position().x), 470.0f);
  }
  EXPECT_EQ(count, 40);
}

// The direction is drawn at random, so the bounds are wide. If both ways are equally likely, 60
// spawns give about 30 upward with a deviation near 3.9, and 11 to 49 leaves almost five
// deviations on each side. A negative y scale turns the ones for Blue upside down.
TEST(BossFight, TwoPlayerBonusLivesTravelBothWaysAndBlueOnesAreUpsideDown) {
  Campaign c;
  c.Begin(false, 1);
  EXPECT_FLOAT_EQ(c.mode->bossHealthModifier, 1.1f);
  int up = 0;
  for (int i = 0; i < 60; ++i) c.mode->SpawnBonusLife();
  for (const auto& object : c.world.objects())
    if (auto* life = object->get_component<BonusLife>(); life != nullptr && life->direction.y > 0.0f) {
      ++up;
      EXPECT_LT(object->transform().local_scale().y, 0.0f);
    }
  EXPECT_GT(up, 10);
  EXPECT_LT(up, 50);
}

// The stored -1 stands for no time yet. A plain test for a smaller time would keep it, as -1 is
// below 300, so the first win has to replace it regardless.
TEST(BossFight, BestTimeIsStoredOnTheFirstWinAndKeptOnASlowerOne) {
  Campaign c;
  c.store().set_float("bossFight_normal_time", -1.0f);
  c.Begin(true, 1);
  c.UntilBoss();
  c.mode->currentLevel = 10;
  // Moving the start back by 300 seconds makes the win look like a 300 second run without stepping
  // through it. The tolerance covers the rounding to float.
  c.mode->beginTime = static_cast<float>(c.world.time().time) - 300.0f;
  c.mode->LevelDefeated();
  const float first = c.store().get_float("bossFight_normal_time");
  EXPECT_NEAR(first, 300.0f, 0.5f);

  Campaign again;
  again.store().set_float("bossFight_normal_time", 250.0f);
  again.Begin(true, 1);
  // The second world holds a better time of 250 and wins after 400 seconds, so the stored value
  // must stay as it is.
  again.UntilBoss();
  again.mode->currentLevel = 10;
  again.mode->beginTime = static_cast<float>(again.world.time().time) - 400.0f;
  again.mode->LevelDefeated();
  EXPECT_FLOAT_EQ(again.store().get_float("bossFight_normal_time"), 250.0f);
}

TEST(BossFight, StartStatisticsNameTheShipsWeaponsAndOptionsInUse) {
  Campaign c;
  c.store().set_int("Current_Background", 3);
  Manager::Instance()->gameTimescale = 1.5f;
  // Ids, background and game speed are set before Begin, because the start of the match is when
  // they are counted. Later changes would not show up in these counters.
  c.Red()->game_object().get_component<SpaceshipManager>()->selectedSpaceship.id = 5;
  c.Blue()->game_object().get_component<SpaceshipManager>()->selectedSpaceship.id = 12;
  c.Red()->weaponManager->selectedWeapon->id = 4;
  c.Blue()->weaponManager->selectedWeapon->id = 7;
  c.Begin(false, 2);
  struct Counter {
    const char* key;
    int value;
  };
  // The rows with 0 matter as much as the others: they fail if a fixed id such as 1 were counted
  // in place of the one in use.
  for (const Counter& k : {Counter{"bossFight_2p", 1}, {"option_hard", 1}, {"option_gamespeed", 1},
                           {"used_ship5", 1}, {"used_ship12", 1}, {"used_ship1", 0}, {"used_weapon4", 1},
                           {"used_weapon7", 1}, {"used_weapon1", 0}, {"used_background3", 1}})
    EXPECT_EQ(c.store().get_int(k.key), k.value) << k.key;

  // The damage per second goes to Red's weapon.
  c.UntilBoss();
  c.Calm();
  c.mode->damageDone = 120.0f;
  c.Step(120);
  c.mode->PlayerHit(true);  // hard: Red's one life, Blue's partner has no last chance
  EXPECT_FALSE(c.mode->matchStarted);
  EXPECT_GT(c.store().get_float("weapon4_dps"), 0.0f);
  EXPECT_FLOAT_EQ(c.store().get_float("weapon1_dps"), 0.0f);
}

// The Halloween event of the scene, current, with its ticket task done.
GameEvent_Halloween* StartHalloween(Campaign& c, bool boss4Done) {
  auto* events = c.world.create_object("EventManager")->add_component<EventManager>();
  auto* halloween = c.world.create_object("Halloween")->add_component<GameEvent_Halloween>();
  // Task i takes prefs[i] and amounts[i], so the three lists must stay in step. The stored 10
  // tickets complete the first task. With boss4Done the second is complete too and the ships are
  // the open one; without it, the fourth boss is.
  std::vector<EventTask> tasks(3);
  const char* prefs[] = {"h_tickets", "h_boss4", "h_ships"};
  const int amounts[] = {10, 1, 5};
  for (int i = 0; i < 3; ++i) {
    tasks[static_cast<std::size_t>(i)].taskPlayerPref = prefs[i];
    tasks[static_cast<std::size_t>(i)].taskAmount = amounts[i];
  }
  halloween->eventTasks = tasks;
  c.store().set_int("h_tickets", 10);
  if (boss4Done) c.store().set_int("h_boss4", 1);
  c.Step();
  events->SetHalloween();
  return halloween;
}

// The event has to be running before Begin, since the ships are reported when the match starts.
// Ids 5 and 12 differ, so the ship task reaches 2.
TEST(BossFight, TheHalloweenEventHearsTheShipsUsedAndTheFourthBossBeaten) {
  Campaign ships;
  StartHalloween(ships, true);
  ships.Red()->game_object().get_component<SpaceshipManager>()->selectedSpaceship.id = 5;
  ships.Blue()->game_object().get_component<SpaceshipManager>()->selectedSpaceship.id = 12;
  ships.Begin(false, 1);
  EXPECT_TRUE(ships.store().exists("event_halloween2021_used_spaceship5"));
  EXPECT_TRUE(ships.store().exists("event_halloween2021_used_spaceship12"));
  EXPECT_EQ(ships.store().get_int("h_ships"), 2);

  Campaign boss;
  StartHalloween(boss, false);
  boss.Begin(true, 1);
  boss.UntilBoss();
  boss.Calm();
  // Level 3 is the counter-check: beating it must leave the task at 0, and only level 4 raises it
  // to 1.
  boss.mode->currentLevel = 3;
  boss.mode->LevelDefeated();
  EXPECT_EQ(boss.store().get_int("h_boss4"), 0);
  boss.mode->currentLevel = 4;
  boss.mode->LevelDefeated();
  EXPECT_EQ(boss.store().get_int("h_boss4"), 1);
}

// Red goes from 3 to 1 and Blue from 3 to 0, which ends the match. The revive leaves both at 2, so
// the fallen side returns with 2 and the weakened partner is topped up by 1.
TEST(BossFight, ReviveArithmeticAndASecondDefeatWithoutRevive) {
  Campaign c;
  c.Begin(false, 1);
  c.UntilBoss();
  c.Calm();
  c.mode->PlayerHit(true);
  c.mode->PlayerHit(true);  // Red at 1
  for (int i = 0; i < 3; ++i) c.mode->PlayerHit(false);  // Blue falls: lost
  EXPECT_FALSE(c.mode->matchStarted);
  c.Step(300);  // the delay runs in slow motion
  DefeatedManager* defeat = c.mode->defeatedManager.get();
  EXPECT_TRUE(defeat->OffersRevive());
  EXPECT_TRUE(defeat->reviveScreen->active_self());

  c.mode->RevivedByAD();
  EXPECT_EQ(c.mode->blueLives, 2);
  EXPECT_EQ(c.mode->redLives, 2);
  EXPECT_EQ(LifeManager::Instance()->GetLives(false), 2);
  EXPECT_TRUE(c.mode->matchStarted);
  EXPECT_TRUE(c.Blue()->game_object().active_self());
  EXPECT_EQ(c.store().get_int("bossFight_revives"), 1);
  c.mode->RevivedByAD();  // a second reward changes nothing
  EXPECT_EQ(c.store().get_int("bossFight_revives"), 1);

  // Red has 2 lives after the revive, so two hits end the match again. The revive is used up, the
  // other screen shows, and the play counter stands at 2 because each of the two defeats counts.
  for (int i = 0; i < 2; ++i) c.mode->PlayerHit(true);
  EXPECT_FALSE(c.mode->matchStarted);
  c.Step(300);
  EXPECT_TRUE(defeat->IsOpen());
  EXPECT_FALSE(defeat->OffersRevive());
  EXPECT_TRUE(defeat->noReviveScreen->active_self());
  EXPECT_EQ(c.store().get_int("bossFight_Plays"), 2);
}

TEST(BossFight, SharedLifeReviveLeavesAPoolOfTwo) {
  Campaign c;
  c.Begin(false, 1, true);
  c.UntilBoss();
  // The hits alternate between Red and Blue, yet they drain one pool: 4 lives, 4 hits. The revive
  // is then granted without waiting for the defeat window to open.
  for (int i = 0; i < 4; ++i) c.mode->PlayerHit(i % 2 == 0);
  EXPECT_FALSE(c.mode->matchStarted);
  c.mode->RevivedByAD();
  EXPECT_EQ(c.mode->sharedLives, 2);
  EXPECT_TRUE(c.Red()->invincible);
}

// ---- upgrades

struct UpgradeScreen : Campaign {
  UpgradeManager* screen = nullptr;
  // Opens the upgrade screen directly, without winning a level. The boss index counts from 0, so
  // level 4 is index 3, and it must be set before ShowUpgrades because the offered cards follow
  // from it.
  explicit UpgradeScreen(bool solo, int level = 1) {
    Begin(solo, 1);
    UntilBoss();
    Calm();
    screen = UpgradeManager::Instance();
    BossManager::Instance()->currentBoss = level - 1;
    screen->ShowUpgrades();
    Step(30);  // the windows have come in
  }
  // Returns null if the side has no card of that type. A card that is not offered is still in the
  // list, only inactive, so a result here does not mean that the card is on screen.
  Upgrade* Card(bool red, UpgradeType type) {
    for (const auto& ref : red ? screen->upgradesRed : screen->upgradesBlue)
      if (ref->upgradeType == type) return ref.get();
    return nullptr;
  }
};

// Two offered cards are spaced at 11.5 and three at 8. The third card type gets its own world, so
// its spacing cannot be a leftover of the first screen.
TEST(Upgrades, RowSpacingFollowsTheNumberOfOfferedTypes) {
  UpgradeScreen two(false, 1);  // Size, Speed
  EXPECT_FLOAT_EQ(two.screen->redUpgradesParent->spacing, 11.5f);
  EXPECT_FLOAT_EQ(two.screen->blueUpgradesParent->spacing, 11.5f);
  EXPECT_TRUE(two.Card(true, UpgradeType::Size)->game_object().active_self());
  EXPECT_FALSE(two.Card(true, UpgradeType::Life)->game_object().active_self());
  UpgradeScreen three(false, 4);  // Speed, Weapon, InactiveShots
  EXPECT_FLOAT_EQ(three.screen->redUpgradesParent->spacing, 8.0f);
}

TEST(Upgrades, TheCaptionsReadWithinASecondWhileTheShadeIsStillComingIn) {
  UpgradeScreen s(false, 1);  // half a second in
  // The fixture has already stepped half a second, and these 30 steps make it one second in all.
  s.Step(30);
  for (const auto& ref : s.screen->redTexts) EXPECT_GT(ref->color.a, 0.95f);
  for (const auto& ref : s.screen->blueTexts) EXPECT_GT(ref->color.a, 0.95f);
  EXPECT_LT(s.screen->images.front()->color.a, 0.2f) << "the shade keeps its own pace";
}

TEST(Upgrades, CountdownPicksTheFirstShownCardAtItsLastSecond) {
  UpgradeScreen s(true, 1);
  const float before = s.Red()->game_object().transform().local_scale().x;
  // The countdown starts at 20 and picks once fewer than 1 second is left.
  while (s.screen->timer > 1.05f) s.Step();
  EXPECT_FALSE(s.screen->redReady);
  EXPECT_EQ(s.screen->timeRed->text, "1");
  // The loop stopped at 1.05 or just below, still showing 1. Six steps take off about 0.1, which
  // brings the timer under 1 and triggers the pick.
  s.Step(6);
  EXPECT_TRUE(s.screen->redReady);
  EXPECT_FALSE(s.screen->appear) << "solo: Red's choice alone continues";
  EXPECT_EQ(s.screen->timeBlue->text, "");
  // Level 1 offers Size before Speed, so the automatic choice is Size, which shrinks the ship to
  // 0.97 of the scale it had before.
  EXPECT_NEAR(s.Red()->game_object().transform().local_scale().x, before * 0.97f, 1e-4f);
  EXPECT_EQ(s.store().get_int("used_upgrade_size"), 1);
}

TEST(Upgrades, RefusalsLeaveTheChoiceOpen) {
  UpgradeScreen s(false, 3);  // Size, Life
  Upgrade* life = s.Card(true, UpgradeType::Life);
  ASSERT_FALSE(life->unlocked);
  life->SelectUpgrade();
  EXPECT_EQ(s.WarningText(), "Unlock in the Shop");
  EXPECT_FALSE(s.screen->redReady);

  // The card keeps its unlocked state, so writing the store is not enough: CheckRequirements has
  // to read it again. Once unlocked, the card is still refused at full lives, and a refusal
  // neither counts as used nor makes the player ready.
  s.store().set_int("Upgrade_Life", 1);
  life->CheckRequirements();
  s.ClearWarning();
  life->SelectUpgrade();
  EXPECT_EQ(s.WarningText(), "Your lives are at Max!");
  EXPECT_EQ(s.store().get_int("used_upgrade_life"), 0);
  EXPECT_FALSE(s.screen->redReady);

  // Losing one life makes room, so the same card now works and takes Red from 2 back to 3.
  s.mode->PlayerHit(true);
  s.ClearWarning();
  life->SelectUpgrade();
  EXPECT_EQ(s.mode->redLives, 3);
  EXPECT_EQ(s.store().get_int("used_upgrade_life"), 1);
  EXPECT_TRUE(s.screen->redReady);
  EXPECT_TRUE(s.screen->appear) << "Blue has not chosen yet";
  s.Card(false, UpgradeType::Size)->SelectUpgrade();
  EXPECT_FALSE(s.screen->appear);
}

TEST(Upgrades, SharedLivesRefuseTheLifeCard) {
  Campaign c;
  // The card is unlocked up front so that the refusal can only come from the shared pool and not
  // from the shop lock. Index 2 is level 3, where Life is offered.
  c.store().set_int("Upgrade_Life", 1);
  c.Begin(false, 1, true);
  c.UntilBoss();
  auto* screen = UpgradeManager::Instance();
  BossManager::Instance()->currentBoss = 2;
  screen->ShowUpgrades();
  c.Step(30);
  for (const auto& ref : screen->upgradesBlue)
    if (ref->upgradeType == UpgradeType::Life) ref->SelectUpgrade();
  EXPECT_EQ(c.WarningText(), "Not possible for Shared Lives!");
  EXPECT_FALSE(screen->blueReady);
}

// Each player has one choice per screen, so Red tests the weapon and Blue the speed. Blue's speed
// is negative, and the 75 must increase its size: -s becomes -(s + 75), where a plain addition
// would slow the ship down.
TEST(Upgrades, WeaponAndShipEffects) {
  UpgradeScreen s(false, 2);  // Speed, Weapon
  s.store().set_int("Upgrade_Weapon", 1);
  Upgrade* weapon = s.Card(true, UpgradeType::Weapon);
  weapon->CheckRequirements();
  const float reload = s.Red()->weaponManager->selectedWeapon->reloadTime;
  weapon->SelectUpgrade();
  EXPECT_NEAR(s.Red()->weaponManager->selectedWeapon->reloadTime, reload * 0.92f, 1e-5f);
  const float speed = std::abs(s.Blue()->speed);
  s.Card(false, UpgradeType::Speed)->SelectUpgrade();
  EXPECT_NEAR(std::abs(s.Blue()->speed), speed + 75.0f, 1e-3f);
  EXPECT_LT(s.Blue()->speed, 0.0f) << "Blue keeps its mirrored speed";
}

// ---- ship stats

TEST(SpaceshipManagerStats, SpeedAndSizeLevels) {
  Campaign c;
  SpaceshipManager* ship = c.Red()->get_component<SpaceshipManager>();
  // The last two numbers are the collider's base size, 140 by 40. Size level 5 gives 132 by 34 and
  // level 1 gives 148 by 46, so a higher level means a smaller target. Speed runs from 200 at
  // level 0 to 800 at level 8, or 75 per level on average.
  SpaceshipBody body{1, 0.0f, 0.0f, 140.0f, 40.0f};
  struct Case {
    int speed, size;
    float v, a, d, w, h;
  };
  for (const Case& k : {Case{8, 5, 800, 5, 2, 132, 34}, Case{0, 1, 200, 2, 0.6f, 148, 46}}) {
    ship->SelectSpaceship({1, k.speed, k.size}, body);
    EXPECT_FLOAT_EQ(c.Red()->speed, k.v);
    EXPECT_FLOAT_EQ(c.Red()->acceleration, k.a);
    EXPECT_FLOAT_EQ(c.Red()->deceleration, k.d);
    EXPECT_FLOAT_EQ(ship->playerCollider->size().x, k.w);
    EXPECT_FLOAT_EQ(ship->playerCollider->size().y, k.h);
  }
  // Each upgrade takes 0.03 off the scale instead of multiplying it: two give 0.94, while 0.97
  // times 0.97 would be 0.9409 and miss the tolerance. The collider keeps the 148 of the last
  // case.
  ship->UpgradeSize();
  ship->UpgradeSize();
  EXPECT_NEAR(c.Red()->game_object().transform().local_scale().x, 0.94f, 1e-5f);
  EXPECT_FLOAT_EQ(ship->playerCollider->size().x, 148.0f) << "an upgrade leaves the collider";
}

// ---- windows

// Steps through a running 3-2-1 and returns the numbers it showed, ending
// in 0; the game must stand still until the count is over.
std::vector<int> CountIn(Campaign& c) {
  ResumeCountdown* count = ResumeCountdown::Instance();
  std::vector<int> shown;
  // The limit of 400 steps keeps a stuck count from hanging the test; the list then does not end
  // in 0 and the caller's comparison fails. The count has to run on real time, because the game's
  // time scale is 0 throughout.
  for (int i = 0; i < 400 && count->Running(); ++i) {
    if (shown.empty() || shown.back() != count->Shown()) shown.push_back(count->Shown());
    EXPECT_FLOAT_EQ(c.world.time().time_scale, 0.0f) << "held still during the count";
    c.Step();
  }
  // Adds the value left once the count is over, so a full run reads 3, 2, 1, 0, and a count that
  // never started gives only 0.
  shown.push_back(count->Shown());
  return shown;
}

TEST(Windows, PauseStopsTheGameAndPlayGoesOnAfterThreeTwoOneAtTheChosenSpeed) {
  Campaign c;
  PauseWindow* pause = c.Find<PauseWindow>();
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(ResumeCountdown::Instance(), nullptr);
  pause->Appear();  // no mode chosen yet: nothing
  EXPECT_FALSE(pause->content->active_self());

  // The speed is set to 1.5 so that the checks after both counts can tell the chosen speed from a
  // plain reset to 1.
  Manager::Instance()->gameTimescale = 1.5f;
  c.Begin(true, 1);
  c.Step();
  const std::vector<int> threeTwoOne = {3, 2, 1, 0};
  EXPECT_EQ(CountIn(c), threeTwoOne) << "READY is counted in";
  EXPECT_FLOAT_EQ(c.world.time().time_scale, 1.5f);

  pause->Appear();
  EXPECT_TRUE(pause->content->active_self());
  EXPECT_FLOAT_EQ(c.world.time().time_scale, 0.0f);
  EXPECT_TRUE(Manager::Instance()->isPaused);
  // The controls are raised from 140 to 355 while the pause window is open and go back once it has
  // left.
  EXPECT_EQ(c.mode->controls->sortingOrder, 355);
  c.Step(30);
  pause->Disappear();
  c.Step(30);
  EXPECT_FALSE(pause->content->active_self());
  EXPECT_EQ(c.mode->controls->sortingOrder, 140);
  EXPECT_TRUE(Manager::Instance()->isPaused) << "still paused while counting";
  // Half a second into the count, so pausing now has to cancel a running one. If the old count
  // went on, it would start the game behind the open window.
  c.Step(30);
  pause->Appear();  // paused again in the middle of the count
  EXPECT_FALSE(ResumeCountdown::Instance()->Running());
  EXPECT_FLOAT_EQ(c.world.time().time_scale, 0.0f);
  c.Step(30);
  pause->Disappear();
  c.Step(30);
  EXPECT_EQ(CountIn(c), threeTwoOne) << "RESUME counts from 3 again";
  EXPECT_FLOAT_EQ(c.world.time().time_scale, 1.5f);
  EXPECT_FALSE(Manager::Instance()->isPaused);
}

TEST(Feedback, TheBossHealthBarFollowsTheDamageInTheBossColourAndGoesWithTheBoss) {
  Campaign c;
  BossHealthBar* bar = c.Find<BossHealthBar>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->sides.size(), 2u) << "one bar per player";
  c.Begin(false, 1);
  c.UntilBoss();
  c.Calm();
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  ASSERT_NE(boss, nullptr);
  // The bar reads the boss when it is stepped, so a step comes before each look at it.
  c.Step();
  EXPECT_FLOAT_EQ(bar->Fraction(), 1.0f);
  for (const BossHealthBar::Side& side : bar->sides) EXPECT_TRUE(side.root->active_self());

  // Full health is copied before the damage, and after the last step below only the bar is read,
  // no longer the boss.
  const float full = boss->maxHealth;
  while (boss->health > full * 0.5f) boss->GetHit(static_cast<Projectile*>(nullptr));
  c.Step();
  for (const BossHealthBar::Side& side : bar->sides) {
    EXPECT_NEAR(side.fill->fill_amount, boss->health / full, 1e-5f);
    EXPECT_FLOAT_EQ(side.fill->color.r, boss->projectileColor.r);
    EXPECT_FLOAT_EQ(side.fill->color.g, boss->projectileColor.g);
    EXPECT_FLOAT_EQ(side.fill->color.b, boss->projectileColor.b);
  }
  while (boss->health > 0.0f) boss->GetHit(static_cast<Projectile*>(nullptr));
  c.Step();
  EXPECT_FLOAT_EQ(bar->Fraction(), 0.0f);
  for (const BossHealthBar::Side& side : bar->sides) EXPECT_FALSE(side.root->active_self()) << "no boss, no bar";
}

TEST(Feedback, TheControlsHintShowsOnANewPlayersFirstLevelOnly) {
  // Each part runs in its own block, so one world and its store are gone before the next is set up
  // and nothing seen in one carries over.
  const auto hintOf = [](Campaign& c) { return c.Find<ControlsHint>(); };
  {
    Campaign c;
    ControlsHint* hint = hintOf(c);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->red->active_self()) << "not in the menu";
    c.Begin(false, 1);
    c.Step(2);
    EXPECT_TRUE(hint->red->active_self());
    EXPECT_TRUE(hint->blue->active_self());
    EXPECT_EQ(hint->red->get_component<kv::Text>()->text, "\u2190/\u2192 or A/D");
    EXPECT_EQ(hint->blue->get_component<kv::Text>()->text, "J/L");
    c.UntilBoss();
    EXPECT_TRUE(hint->red->active_self()) << "through the first fight";
    c.mode->LevelDefeated();
    c.Step();
    EXPECT_FALSE(hint->red->active_self()) << "gone once the first level is won";
    EXPECT_FALSE(hint->blue->active_self());
    // The hint is remembered in the store after the first win, which is what keeps it away on
    // level 2 below.
    EXPECT_EQ(c.store().get_int(ControlsHint::kSeenKey), 1);
    // The upgrade screen picks a card by itself when nobody does.
    for (int i = 0; i < 3000 && c.mode->currentLevel == 1; ++i) c.Step();
    ASSERT_EQ(c.mode->currentLevel, 2);
    c.Step(200);
    EXPECT_FALSE(hint->red->active_self()) << "and stays gone";
  }
  {
    Campaign solo;  // a new player alone: Red's hint only
    solo.Begin(true, 1);
    solo.Step(2);
    EXPECT_TRUE(hintOf(solo)->red->active_self());
    EXPECT_FALSE(hintOf(solo)->blue->active_self());
  }
  {
    Campaign played;  // a player with a match behind them
    // Written after the scene has loaded but before Begin, so the hint must decide at the start of
    // the match whether the player is new.
    played.store().set_int("bossFight_Plays", 1);
    played.Begin(false, 1);
    played.Step(2);
    EXPECT_FALSE(hintOf(played)->red->active_self());
    EXPECT_FALSE(hintOf(played)->blue->active_self());
  }
}

// Blue sits opposite, so its message has both axes at -1. That is a half turn and stays readable,
// where flipping one axis alone would mirror the letters.
TEST(Windows, WarningFacesItsPlayerAndIgnoresRepeatsWhileComingIn) {
  Campaign c;
  Warning* warning = Warning::Instance();
  warning->ShowWarning("Last Chance", false);
  EXPECT_FLOAT_EQ(warning->transform().local_scale().x, -1.0f);
  EXPECT_FLOAT_EQ(warning->transform().local_scale().y, -1.0f);
  warning->ShowWarning("Unlock in the Shop", true);
  EXPECT_EQ(c.WarningText(), "Last Chance");
  // Three seconds let the banner run out, after which the text is empty and the next message is
  // accepted.
  c.Step(180);
  EXPECT_EQ(c.WarningText(), "") << "WarningOver empties it";
  warning->ShowWarning_Buttons("Unlock in the Shop");
  EXPECT_FLOAT_EQ(warning->transform().local_scale().y, 1.0f);
}

TEST(Windows, RecordLines) {
  Campaign c;
  EXPECT_EQ(Stats_BF_Endless::CampaignRecord(), "-");
  EXPECT_EQ(BossFightInfo::Record(), "-");
  // The record is the highest level that has a win, not the highest count: level 4 with 2 wins
  // beats level 2 with 5.
  c.store().set_int("boss4_record", 2);
  c.store().set_int("boss2_record", 5);
  EXPECT_EQ(Stats_BF_Endless::CampaignRecord(), "4");
  EXPECT_EQ(BossFightInfo::Record(), "4");
  // A stored defeat takes precedence in this line, so it now reads 3 even though level 4 has been
  // won.
  c.store().set_int("boss3_Defeats", 1);
  EXPECT_EQ(BossFightInfo::Record(), "3");
}

TEST(BonusLifeFlight, IgnoredByBlueOnTheWayDownAndKeptWhenLivesAreFull) {
  Campaign c;
  c.Begin(false, 1);
  c.UntilBoss();
  c.Calm();
  // A bonus life moving down through Blue's ship: not tested above -400.
  kv::GameObject* object = c.world.instantiate(korvane::kBonusLifeTemplate, &c.mode->game_object());
  // Placed right on Blue's ship while travelling down. It must pass through untouched, since on
  // this way it is meant for Red.
  object->transform().set_local_position(c.Blue()->game_object().transform().local_position());
  c.Step(2);
  auto* life = object->get_component<BonusLife>();
  ASSERT_NE(life, nullptr);
  EXPECT_TRUE(life->isActive);
  // Down at Red with all lives: it flies on and leaves the arena.
  object->transform().set_local_position(c.Red()->game_object().transform().local_position() + glm::vec3(0, 60, 0));
  c.Step(3);
  EXPECT_TRUE(life->isActive);
  EXPECT_EQ(c.mode->redLives, 3);
  // Four seconds carry it out of the arena, where it is destroyed. The pointers to it are no
  // longer valid after this, so the next part creates a new one.
  c.Step(240);
  EXPECT_EQ(c.world.find("Bonus Life(Clone)"), nullptr);
  // With a life lost it is taken.
  c.mode->PlayerHit(true);
  kv::GameObject* second = c.world.instantiate(korvane::kBonusLifeTemplate, &c.mode->game_object());
  second->transform().set_local_position(c.Red()->game_object().transform().local_position() + glm::vec3(0, 40, 0));
  c.Step(3);
  EXPECT_EQ(c.mode->redLives, 3);
  EXPECT_FALSE(second->get_component<BonusLife>()->isActive);
}

TEST(Collectables, ShowingOrHidingSwitchesTheAnimationPlayerOn) {
  Campaign c;
  c.world.time().time_scale = 1.0f;  // the menu stands still; delays run on game time
  struct Case {
    const char* name;
    float delay;
    bool show;
    const char* state;
  };
  for (const Case& k : {Case{"hide now", 0.0f, false, "Disappear"}, {"hide later", 0.5f, false, "Disappear"},
                        {"show now", 0.0f, true, "Appear"}, {"show later", 0.5f, true, "Appear"}}) {
    kv::GameObject* object = c.world.create_object(k.name);
    auto* animator = object->add_component<kv::Animator>();
    Window::AddWindowStates(*animator);
    // Starts switched off so that the check below proves that Show or Hide turned it on, including
    // when the delay is 0.
    animator->set_enabled(false);
    auto* token = object->add_component<Collectable_Ticket>();
    c.Step();
    if (k.show) token->Show(k.delay);
    else token->Hide(k.delay);
    // A delay of 0.5 seconds is 30 steps, and 40 leave some margin; without a delay a single step
    // has to be enough.
    c.Step(k.delay > 0.0f ? 40 : 1);
    EXPECT_TRUE(animator->enabled()) << k.name;
    EXPECT_EQ(animator->current_state(), k.state) << k.name;
  }
}

}  // namespace
