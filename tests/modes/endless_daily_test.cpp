// The endless mode, the daily boss and its schedule on the real main scene,
// set up through the menu's buttons and driven through the modes' operations.
#include <gtest/gtest.h>

#include <string>

#include "../scenario/campaign_fixture.h"
#include "bosses/Boss.h"
#include "bosses/BossContent.h"
#include "bosses/BossHealthBar.h"
#include "bosses/BossManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/SlowMotion.h"
#include "core/Window.h"
#include "economy/SpaceshipManager.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "modes/BonusLife.h"
#include "modes/DailyBossManager.h"
#include "modes/DailyBossSchedule.h"
#include "modes/DefeatedManager.h"
#include "modes/EndlessManager.h"
#include "modes/PauseWindow.h"
#include "modes/RecordLines.h"
#include "modes/ResumeCountdown.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "players/PlayerEffects.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Manager.h"
#include "shell/MenuManager.h"

namespace {

using campaign_test::CampaignWorld;

struct Menu : CampaignWorld {
  Menu() { Step(2); }
  // Presses a shown button of the scene by its object's name.
  void Press(const std::string& name) {
    for (const auto& o : world.objects())
      if (o && o->name() == name && o->active_in_hierarchy())
        if (auto* button = o->get_component<kv::Button>()) {
          button->click();
          Step();
          return;
        }
    ADD_FAILURE() << "no shown button " << name;
  }
  // The scene is loaded again, as after a match or a restart of the app.
  void Reload() {
    world.load_scene(1);
    Step(2);
  }
  bool Shown(const kv::Ref<kv::GameObject>& o) { return o.get() != nullptr && o->active_in_hierarchy(); }
};

// ---- endless

struct Endless : Menu {
  EndlessManager* mode = nullptr;
  Endless(bool solo, bool hard, bool lastChance = false) {
    Press(solo ? "1 Player" : "2 Players");
    if (lastChance) Press("Last Chance");
    Press(hard ? "Endless Hard" : "Endless");
    mode = EndlessManager::Instance();
    mode->PlayerReady(true);
    if (!solo) mode->PlayerReady(false);
  }
  // The level's boss dies as a shot would kill it.
  void WinLevel() {
    UntilBoss();
    Calm();
    Boss* boss = BossManager::Instance()->currentBosses.front().get();
    BossManager::Instance()->BossDestroyed(boss);
  }
};

TEST(Endless, TheMenuStartsItAsTheCurrentModeWithTheCampaignsChoices) {
  Endless e(false, false, true);
  EXPECT_EQ(GameModeManager::Current(), e.mode);
  EXPECT_TRUE(e.mode->matchStarted);
  EXPECT_TRUE(e.mode->lastChance);
  EXPECT_FALSE(e.mode->isSolo);
  EXPECT_EQ(e.store().get_int("endless_2p"), 1);
  EXPECT_EQ(e.store().get_int("option_lastchance"), 1);
  EXPECT_EQ(e.store().get_int("bossFight_2p"), 0);
  EXPECT_TRUE(ResumeCountdown::Instance()->Running()) << "counted in after READY";
  EXPECT_TRUE(e.mode->pause->active_self()) << "the match has its pause button";
  e.UntilBoss();
  LevelManager* levels = LevelManager::Instance();
  EXPECT_TRUE(e.Shown(levels->levelsEndless));
  EXPECT_EQ(levels->endlessLevelText->text, "1");
}

// After level 16 the players choose an upgrade; from 17 on the next level
// follows 1.5 + 1.5 seconds later without the choice.
TEST(Endless, UpgradeChoiceUpToLevel16Only) {
  struct Case {
    int level;
    bool choice;
  };
  for (const Case& k : {Case{1, true}, {16, true}, {17, false}, {60, false}}) {
    Endless e(true, false);
    e.UntilBoss();
    e.Calm();
    e.mode->currentLevel = k.level;
    e.WinLevel();
    e.Step(95);  // 1.5 s and a little
    EXPECT_EQ(UpgradeManager::Instance()->appear, k.choice) << k.level;
    EXPECT_EQ(e.mode->playerRed->canMove, !k.choice) << k.level;
    if (k.choice) continue;
    e.Step(85);
    EXPECT_EQ(e.mode->currentLevel, k.level + 1) << "the next level starts 3 s after the win";
  }
}

// A first run that wins levels 1 to 4 and falls on level 5.
TEST(Endless, RecordsAfterADeathOnLevel5) {
  for (bool hard : {false, true}) {
    Endless e(true, hard);
    for (int level = 1; level <= 4; ++level) {
      e.WinLevel();
      e.Step(95 + 30);  // the upgrade choice has come in
      e.Press("Red Upgrade Speed");
      e.Step(95);
    }
    ASSERT_EQ(e.mode->currentLevel, 5);
    e.UntilBoss();
    e.Calm();
    for (int i = 0; i < e.mode->playerMaxLives; ++i) e.mode->PlayerHit(true);
    EXPECT_FALSE(e.mode->matchStarted);
    e.Step(300);
    EXPECT_TRUE(e.mode->defeatedManager->OffersRevive()) << hard;
    EXPECT_EQ(e.store().get_int("endless_record"), 4) << hard;
    EXPECT_EQ(e.store().get_int("endless_record_hard"), hard ? 4 : 0) << hard;
    EXPECT_EQ(e.store().get_int("endless_defeated"), 4) << hard;
    EXPECT_EQ(e.store().get_int("bossFight_Plays"), 0) << "the campaign's play counter";
    // Levels 1 to 4 pay 1 ticket each in normal; hard pays 2 from level 4 on.
    EXPECT_EQ(e.store().get_int("tickets"), hard ? 5 : 4) << hard;

    e.mode->RevivedByAD();
    EXPECT_EQ(e.store().get_int("endless_revives"), 1);
    EXPECT_EQ(e.store().get_int("bossFight_revives"), 0);

    // A shorter second run keeps the record; the menu shows it.
    e.Reload();
    EXPECT_EQ(e.world.find("Endless Record")->get_component<Stats_BF_Endless>()->recordText->text, "4");
  }
}

// On level 100 a fallen partner under last chance still withholds the
// tickets, and the win ends the match without flying the ships off.
TEST(Endless, LastChanceOnLevel100AndTheVictory) {
  Endless e(false, false, true);
  e.UntilBoss();
  e.Calm();
  e.mode->currentLevel = 100;
  for (int i = 0; i < 3; ++i) e.mode->PlayerHit(false);
  EXPECT_TRUE(e.mode->matchStarted);
  EXPECT_TRUE(e.mode->IsPlayerWaitingForLastChance());
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  EXPECT_EQ(BossManager::Instance()->TicketsFor(*boss), 0);
  const int tickets = e.store().get_int("tickets");
  e.WinLevel();
  EXPECT_EQ(e.store().get_int("tickets"), tickets);
  EXPECT_TRUE(e.mode->won());
  EXPECT_FALSE(e.mode->matchStarted);
  EXPECT_EQ(e.store().get_int("endless_record"), 100);
  e.Step(4 * 60);
  EXPECT_TRUE(e.mode->victoryManager->IsOpen());
  EXPECT_FALSE(e.mode->playerRed->goForward);
  EXPECT_TRUE(e.Shown(PlayerInterfaceManager::Instance()->redControlsObject));
  EXPECT_EQ(e.store().get_int("bossFight_Plays"), 0);
}

// Solo set-up switches last chance off, but armed afterwards it counts: the
// counter does not ask the player count.
TEST(Endless, SoloCountsTheLastChanceOptionArmedAfterTheSetUp) {
  Menu m;
  EndlessManager* mode = EndlessManager::Instance();
  mode->SetPlayers(true);
  mode->ToggleLastChance(true);
  mode->SetDifficulty(1);
  mode->PlayerReady(true);
  ASSERT_TRUE(mode->matchStarted);
  EXPECT_EQ(m.store().get_int("option_lastchance"), 1);
  EXPECT_EQ(m.store().get_int("endless_1p"), 1);
  EXPECT_EQ(m.store().get_int("option_normal"), 1);
}

// ---- the daily schedule

struct Daily : Menu {
  DailyBossSchedule* schedule() { return DailyBossSchedule::Instance(); }
  // The menu has stood long enough for the availability check.
  void Check() { Step(100); }
  // The view of the daily button that shows, by name.
  std::string View() {
    DailyBossSchedule* s = schedule();
    std::string shown;
    if (Shown(s->available)) shown += "available";
    if (Shown(s->unavailable)) shown += "unavailable";
    if (Shown(s->adAvailable)) shown += "adAvailable";
    return shown;
  }
  bool WindowOpen() {
    Window* w = schedule()->dailyBossWindow.get();
    return w != nullptr && Shown(w->content);
  }
  // The attempt the schedule offers, started through the window.
  void StartThroughWindow(bool solo, bool hard) {
    Step(30);  // the window has come in
    Press(solo ? "Daily 1 Player" : "Daily 2 Players");
    Press(hard ? "Daily Hard" : "Daily Normal");
    Press("Daily Start");
  }
};

// Which view the button shows at the check, by what the store holds.
TEST(DailySchedule, TheStoredFlagsChooseTheButtonsView) {
  struct Case {
    const char* what;
    int daily, ad, defeated;  // -1: missing
    const char* view;
  };
  for (const Case& k : {Case{"fresh install", -1, -1, -1, "unavailable"},
                        {"after a reset", 1, 0, 0, "available"},
                        {"free attempt lost", 0, 1, 0, "adAvailable"},
                        {"free attempt won", 0, 1, 1, "unavailable"},
                        {"advert attempt used", 0, 0, 0, "unavailable"}}) {
    Daily d;
    kv::Store& store = d.store();
    if (k.daily >= 0) store.set_int("DailyBoss", k.daily);
    if (k.ad >= 0) store.set_int("DailyBoss_AD", k.ad);
    if (k.defeated >= 0) store.set_int("DailyBoss_DefeatedToday", k.defeated);
    d.Reload();
    EXPECT_EQ(d.View(), "unavailable") << k.what << ": before the check";
    d.Check();
    EXPECT_EQ(d.View(), k.view) << k.what;
    EXPECT_TRUE(store.exists("DailyBoss")) << k.what;
    EXPECT_TRUE(store.exists("DailyBoss_AD")) << k.what;
  }
}

// One day: reset, a look at the boss and back, the free attempt, a loss,
// the advert's attempt, and no third attempt.
TEST(DailySchedule, ADayOfAttempts) {
  Daily d;
  d.Check();
  d.schedule()->DailyAvailable();
  EXPECT_EQ(d.View(), "available");
  BossManager* roster = BossManager::Instance();

  d.Press("Daily Boss Button");
  EXPECT_TRUE(d.WindowOpen());
  EXPECT_FALSE(d.Shown(d.schedule()->menu));
  kv::Input::ensure(d.world).tap_key(kv::Key::Right);
  d.Step(30);
  EXPECT_EQ(MenuManager::Instance()->currentState, MenuState::BossFightState) << "the carousel stays under the window";
  ASSERT_NE(roster->currentDaily.get(), nullptr) << "the boss stands behind the window";
  EXPECT_EQ(roster->currentBosses.size(), 1u);
  d.Step();
  for (const auto& o : d.world.objects()) {
    const auto* bar = o ? o->get_component<BossHealthBar>() : nullptr;
    if (bar == nullptr) continue;
    for (const BossHealthBar::Side& side : bar->sides)
      EXPECT_FALSE(side.root->active_self()) << "no health bar over a preview";
  }
  d.Step(30);
  d.Press("Daily Back");
  EXPECT_FALSE(d.WindowOpen());
  EXPECT_TRUE(d.Shown(d.schedule()->menu));
  d.Step();
  EXPECT_EQ(roster->currentDaily.get(), nullptr);
  EXPECT_TRUE(roster->currentBosses.empty());
  EXPECT_EQ(d.store().get_int("DailyBoss"), 1) << "closing keeps the attempt";
  EXPECT_FALSE(DailyBossManager::Instance()->pause->active_self()) << "no pause button in the menu";

  d.Press("Daily Boss Button");
  d.StartThroughWindow(true, false);
  EXPECT_EQ(d.store().get_int("DailyBoss"), 0);
  EXPECT_EQ(d.store().get_int("DailyBoss_AD"), 1);
  DailyBossManager* mode = DailyBossManager::Instance();
  EXPECT_TRUE(mode->matchStarted);
  EXPECT_EQ(d.store().get_int("dailyBoss_Tries"), 1);
  d.schedule()->OpenDaily(false);
  EXPECT_FALSE(d.WindowOpen()) << "the used attempt does not open again";

  // Lost: the next menu offers the advert.
  d.Calm();
  for (int i = 0; i < 3; ++i) mode->PlayerHit(true);
  EXPECT_FALSE(mode->matchStarted);
  EXPECT_EQ(d.store().get_int("dailyBoss_Wins"), 0);
  d.Reload();
  d.Check();
  EXPECT_EQ(d.View(), "adAvailable");
  d.Step(90);  // the advert has loaded
  d.Press("Daily Boss Advert");
  EXPECT_FALSE(d.WindowOpen()) << "only a watched advert opens it";
  d.Step(6 * 60);  // the advert has run to its reward
  EXPECT_EQ(d.store().get_int("watched_dailyboss"), 1);
  EXPECT_TRUE(d.WindowOpen()) << "the advert opens the window without the free flag";
  EXPECT_TRUE(d.schedule()->fromAD);
  d.StartThroughWindow(true, false);
  EXPECT_EQ(d.store().get_int("DailyBoss_AD"), 0);
  EXPECT_EQ(d.store().get_int("DailyBoss"), 0);
  EXPECT_EQ(d.store().get_int("dailyBoss_Tries"), 2);

  d.Reload();
  d.Check();
  EXPECT_EQ(d.View(), "unavailable");
  d.schedule()->DailyAvailable();  // the next day's reset
  EXPECT_EQ(d.View(), "available");
  EXPECT_EQ(d.store().get_int("DailyBoss_AD"), 0);
}

// ---- the daily fight

struct DailyFight : Daily {
  DailyBossManager* mode = nullptr;
  DailyFight(bool solo, bool hard, float gameSpeed = 1.0f) {
    Manager::Instance()->gameTimescale = gameSpeed;
    Check();
    schedule()->DailyAvailable();
    Press("Daily Boss Button");
    StartThroughWindow(solo, hard);
    mode = DailyBossManager::Instance();
  }
};

// Both players fly the daily ship at once: no selection, no bonus lives.
TEST(DailyBoss, TwoPlayersBeginAtOnceInTheDailyShip) {
  DailyFight d(false, false);
  EXPECT_EQ(GameModeManager::Current(), d.mode);
  EXPECT_TRUE(d.mode->matchStarted);
  EXPECT_FALSE(d.mode->inSelection);
  EXPECT_TRUE(d.mode->pause->active_self());
  EXPECT_FALSE(d.Shown(d.mode->spaceshipAndWeaponSelection));
  for (const kv::Ref<Player>& ship : {d.mode->playerRed, d.mode->playerBlue}) {
    ASSERT_TRUE(ship->game_object().active_self());
    const SpaceshipStats& flown = ship->game_object().get_component<SpaceshipManager>()->selectedSpaceship;
    EXPECT_EQ(flown.id, d.mode->dailySpaceship.id);
    EXPECT_EQ(flown.speed, d.mode->dailySpaceship.speed);
    EXPECT_EQ(flown.size, d.mode->dailySpaceship.size);
  }
  EXPECT_EQ(d.store().get_int("dailyBoss_2p"), 1);
  // The preview stood unscaled in the menu; the fight scales it for two.
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  const BossVariant& entry = BossManager::Instance()->dailyBosses[BossManager::Instance()->DailyIndex()];
  EXPECT_FLOAT_EQ(boss->maxHealth, entry.boss->health * BossFightManager::kTwoPlayerHealth);
  EXPECT_FLOAT_EQ(boss->health, boss->maxHealth);
  EXPECT_EQ(d.store().get_int("dailyBoss_Tries_boss" + std::to_string(d.mode->currentBossID)), 1);
  d.Step(60);
  EXPECT_EQ(LevelManager::Instance()->currentLevel_Texts.front()->text, "Daily Boss");
  EXPECT_FALSE(d.Shown(LevelManager::Instance()->levels)) << "no campaign dots for one level";
  d.Calm();
  d.Step(60 * 60);
  EXPECT_TRUE(d.world.find_all_with_tag("BonusLife").empty());
  bool anyLife = false;
  for (const auto& o : d.world.objects())
    if (o && o->get_component<BonusLife>() != nullptr && o->active_in_hierarchy()) anyLife = true;
  EXPECT_FALSE(anyLife) << "a minute of fight without a bonus life";
}

// The daily fight runs at time scale 1 under game speed 1.5: at its start,
// after slow motion and after a pause.
TEST(DailyBoss, TimeScaleOneAtGameSpeedOnePointFive) {
  DailyFight d(true, false, 1.5f);
  EXPECT_FLOAT_EQ(d.world.time().time_scale, 1.0f);
  SlowMotion::Instance()->StopIncreasing();
  EXPECT_FLOAT_EQ(d.world.time().time_scale, 1.0f);
  PauseWindow* pause = nullptr;
  for (const auto& object : d.world.objects())
    if (auto* p = object->get_component<PauseWindow>()) pause = p;
  ASSERT_NE(pause, nullptr);
  pause->Appear();
  EXPECT_FLOAT_EQ(d.world.time().time_scale, 0.0f);
  d.Step(30);
  pause->Disappear();
  d.Step(30 + 4 * 60);  // the window goes and play is counted back in
  EXPECT_FLOAT_EQ(d.world.time().time_scale, 1.0f);
}

TEST(DailyBoss, VictoryPaysFifteenAndMarksTheDay) {
  DailyFight d(true, true);
  EXPECT_EQ(d.mode->redLives, 1);
  d.UntilBoss();
  d.Calm();
  Boss* boss = BossManager::Instance()->currentBosses.front().get();
  const int id = boss->id;
  BossManager::Instance()->BossDestroyed(boss);
  EXPECT_TRUE(d.mode->won());
  EXPECT_EQ(d.store().get_int("tickets"), 15);
  EXPECT_EQ(d.store().get_int("dailyBoss_Wins"), 1);
  EXPECT_EQ(d.store().get_int("dailyBoss_Wins_boss" + std::to_string(id)), 1);
  EXPECT_EQ(d.store().get_int("DailyBoss_DefeatedToday"), 1);
  EXPECT_EQ(d.store().get_int("endless_defeated") + d.store().get_int("boss1_record"), 0);
  d.Step(4 * 60);
  EXPECT_TRUE(d.mode->victoryManager->IsOpen());
  EXPECT_TRUE(d.mode->playerRed->goForward);
}

TEST(DailyBoss, ALifeWithoutAFlashAndARevive) {
  DailyFight d(false, false);
  d.Calm();
  d.mode->PlayerHit(true);
  d.mode->LifeReceived(true, nullptr);
  EXPECT_EQ(d.mode->redLives, 3);
  EXPECT_NE(d.mode->playerRed->playerEffects->currentEffect, PlayerEffect::Flash);
  for (int i = 0; i < 3; ++i) d.mode->PlayerHit(true);
  EXPECT_FALSE(d.mode->matchStarted);
  d.Step(300);
  EXPECT_TRUE(d.mode->defeatedManager->OffersRevive());
  EXPECT_EQ(d.store().get_int("bossFight_Plays"), 0);
  d.mode->RevivedByAD();
  EXPECT_TRUE(d.mode->matchStarted);
  EXPECT_EQ(d.mode->redLives, 2);
  EXPECT_EQ(d.mode->blueLives, 3);
  EXPECT_TRUE(d.mode->playerBlue->invincible);
  EXPECT_EQ(d.store().get_int("dailyBoss_revives"), 1);
}

}  // namespace
