/*
 * Drives a one-level match from the player's choices to the win. SetDifficulty() sets up lives and
 * ships, then InitMatch() leads to InitDailyBoss(), which marks the players ready itself, so the
 * match begins without a further step. BeginDailyBoss() counts the try and adjusts the boss that
 * already stands there, and StartLevel() opens fire after a short delay. LevelDefeated() goes
 * straight to Victory(), with no upgrades or next level between.
 */
#include "modes/DailyBossManager.h"

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "core/ColliderManager.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "core/Prefs.h"
#include "core/SoundPlayer.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/DefeatedManager.h"
#include "players/Player.h"
#include "players/PlayerInterfaceManager.h"
#include "shell/Stats.h"

void DailyBossManager::SetPlayers(bool solo) {
  BossFightManager::SetPlayers(solo);
  bonusLifeHigh = solo ? 40.0f : 20.0f;
}

// Difficulty 1 is normal with three lives; any other value is hard with one.
void DailyBossManager::SetDifficulty(int difficulty) {
  isHard = difficulty != 1;
  redLives = blueLives = playerMaxLives = isHard ? 1 : 3;
  // Hard leaves last chance alone: the window offers no shared life, and
  // last chance still makes sense with one life each.
  if (isHard && sharedLife) ToggleSharedLife(true);
  if (!sharedLife) ShowSeparateLives();
  hasBonusLife = false;
  if (DefeatedManager* defeat = defeatedManager.get()) defeat->SetDifficulty(isHard);
  for (bool red : {true, false})
    if (Player* ship = Ship(red))
      if (auto* body = ship->get_component<SpaceshipManager>()) body->SelectSpaceship(dailySpaceship, dailyBody);
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowInterfaces();
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  // Must stay last: it can begin the match within this same call, so lives, ships and the current
  // mode have to be in place by now.
  InitMatch();
}

void DailyBossManager::InitDailyBoss() {
  if (lastChance) {
    if (kv::GameObject* o = lastChanceRed.get()) o->set_active(true);
    if (kv::GameObject* o = lastChanceBlue.get()) o->set_active(true);
  }
  if (SoundPlayer* sound = SoundPlayer::In(world())) {
    sound->StartMusic();
    sound->SetMusicPitch(1.0f);
  }
  world().time().time_scale = 1.0f;
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->wallWidth = kSelectionWallWidth;
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->ShowPlayers();
  // Readying the players comes after the rest of the setup because the last call needed starts the
  // match. Solo needs red alone; with two players red's call only sets a flag and blue's begins
  // the match.
  PlayerReady(true);
  if (!isSolo) PlayerReady(false);
}

// Does nothing once the match has started, so a late or repeated call can't begin it again.
void DailyBossManager::PlayerReady(bool red) {
  if (!IsCurrent() || matchStarted) return;
  (red ? redReady : blueReady) = true;
  if (redReady && (isSolo || blueReady)) BeginMatch();
}

void DailyBossManager::BeginDailyBoss() {
  if (GameModeManager* modes = GameModeManager::Instance()) modes->GameModeBegin();
  ReadChoices();
  Prefs::Increment(Stats::kDailyBossTries);
  if (BossManager* roster = BossManager::Instance(); roster != nullptr && !roster->currentBosses.empty())
    if (Boss* boss = roster->currentBosses.front().get()) {
      // Kept for the per-boss counters, both the try below and the win in CountVictory(). With an
      // empty roster the earlier value stays.
      currentBossID = boss->id;
      // NOTE: the boss was spawned as the window's preview, in the menu,
      // where no mode scaled its health; two players get the tougher boss
      // the other modes give them.
      boss->health *= bossHealthModifier;
      // Scaled by the same factor as health, so the boss keeps its health ratio: with a factor of
      // 1.5, 100 of 100 becomes 150 of 150.
      boss->maxHealth *= bossHealthModifier;
    }
  Prefs::Increment(Prefs::Key(Stats::kDailyBossTriesBoss, currentBossID));
  Prefs::Increment(isSolo ? Stats::kDailyBoss1p : Stats::kDailyBoss2p);
  Prefs::Increment(Prefs::Key(Stats::kUsedBackground, Prefs::GetInt("Current_Background")));
  EnterMatch();
  // The panels never opened; they only go if something left them up.
  for (kv::Animator* panel : {redSelectionPanel.get(), blueSelectionPanel.get()})
    if (panel != nullptr && panel->game_object().active_in_hierarchy()) panel->play("Disappear");
  StartLevel(1);
  beginTime = testTime = static_cast<float>(world().time().time);
}

void DailyBossManager::StartLevel(int level) {
  currentLevel = level;
  if (LevelManager* levels = LevelManager::Instance()) {
    // One level: the banner only, no progress dots of a campaign.
    if (kv::GameObject* row = levels->levels.get()) row->set_active(false);
    levels->SetLevel(level, kCaption);
  }
  start_routine(DailyStart());
}

// Nothing is spawned here, as the boss is already present. It may shoot two seconds after
// StartLevel(), half a second after OpenFire().
kv::Routine DailyBossManager::DailyStart() {
  co_await kv::wait(1.5f);
  OpenFire();
  co_await kv::wait(0.5f);
  if (BossManager* roster = BossManager::Instance()) roster->AllowShoot(true);
}

void DailyBossManager::LevelDefeated() {
  levelStarted = false;
  AllowPlayerShoot(false);
  ++levelsWon_;
  Victory();
}

void DailyBossManager::CountVictory(float) {
  Prefs::Increment(Stats::kDailyBossWins);
  Prefs::Increment(Prefs::Key(Stats::kDailyBossWinsBoss, currentBossID));
  // DailyBossSchedule reads this flag and then no longer shows the advert view; DailyAvailable()
  // clears it.
  Prefs::SetInt(Stats::kDailyBossDefeatedToday, 1);
}

BossModeInfo DailyBossManager::ModeInfo() const {
  BossModeInfo info = BossFightManager::ModeInfo();
  info.kind = BossModeInfo::Kind::Daily;
  return info;
}

const char* DailyBossManager::RevivesKey() const { return Stats::kDailyBossRevives; }
