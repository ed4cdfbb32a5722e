/*
 * Runs levels one after another until maxLevel is beaten. Each StartLevel() starts a routine that
 * opens fire and then spawns a random boss for that level. LevelDefeated() stores the records and
 * either ends in Victory() or pauses for upgrades, after which UpgradesDone() takes over. The
 * waits are routines, so these methods return before the delayed steps happen.
 */
#include "modes/EndlessManager.h"

#include "bosses/BossManager.h"
#include "core/Adverts.h"
#include "core/LevelManager.h"
#include "core/Prefs.h"
#include "core/SeasonalEvents.h"
#include "core/SoundPlayer.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "modes/ResumeCountdown.h"
#include "modes/UpgradeManager.h"
#include "modes/VictoryManager.h"
#include "players/Player.h"
#include "shell/Stats.h"

void EndlessManager::CountBegin() {
  Prefs::Increment(isSolo ? Stats::kEndless1p : Stats::kEndless2p);
  // The lives options count whatever the player count.
  CountChoices(false);
}

void EndlessManager::BeginEndless() {
  bonusLifeTimer = world().random().range(bonusLifeLow, bonusLifeHigh);
  BeginBossFight();
  // Counted in after READY, as the campaign is.
  if (ResumeCountdown* countdown = ResumeCountdown::Instance()) countdown->Run();
}

void EndlessManager::StartLevel(int level) {
  currentLevel = level;
  if (LevelManager* levels = LevelManager::Instance()) {
    if (kv::GameObject* row = levels->levels.get()) row->set_active(false);
    levels->SetEndless();
    levels->SetLevel(level, "");
  }
  start_routine(EndlessStart());
}

kv::Routine EndlessManager::EndlessStart() {
  co_await kv::wait(1.5f);
  OpenFire();
  co_await kv::wait(0.5f);
  if (BossManager* roster = BossManager::Instance()) {
    // Spawned before shooting is allowed, so the new boss is already in the roster when
    // AllowShoot() runs.
    roster->SpawnBossRandom(currentLevel);
    roster->AllowShoot(true);
  }
}

void EndlessManager::LevelDefeated() {
  levelStarted = false;
  AllowPlayerShoot(false);
  ++levelsWon_;
  LastChanceReturn();
  if (SeasonalEvents* events = SeasonalEvents::In(world())) events->DefeatedBoss();
  // Only beaten levels count: losing on level 8 leaves 7 as the result. A hard run can raise both
  // records; clearing level 9 with records of 12 overall and 5 on hard changes just the hard one,
  // to 9.
  if (currentLevel > Prefs::GetInt(Stats::kEndlessRecord)) Prefs::SetInt(Stats::kEndlessRecord, currentLevel);
  if (isHard && currentLevel > Prefs::GetInt(Stats::kEndlessRecordHard))
    Prefs::SetInt(Stats::kEndlessRecordHard, currentLevel);
  Prefs::Increment(Stats::kEndlessDefeated);
  if (currentLevel >= maxLevel) {
    Victory();
    // Returns here so that no upgrade pause starts after the final win.
    return;
  }
  start_routine(EndlessUpgradePause());
}

kv::Routine EndlessManager::EndlessUpgradePause() {
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->ResetWeapon();
  co_await kv::wait(1.5f);
  UpgradeManager* upgrades = UpgradeManager::Instance();
  // Upgrades are still offered at kLastUpgradeLevel itself. Beyond it, or without an upgrade
  // manager, the run carries on at once; the ships were not frozen yet, so nothing needs
  // releasing.
  if (currentLevel > kLastUpgradeLevel || upgrades == nullptr) {
    UpgradesDone();
    co_return;
  }
  for (bool red : {true, false})
    if (Player* ship = Ship(red)) ship->CanMove(false);
  upgrades->ShowUpgrades();
}

// True when exactly one of two players is out: lives of 0 and 2 qualify, 0 and 0 do not.
bool EndlessManager::IsPlayerWaitingForLastChance() const {
  if (isSolo || !lastChance) return false;
  return (redLives <= 0 && blueLives > 0) || (blueLives <= 0 && redLives > 0);
}

BossModeInfo EndlessManager::ModeInfo() const {
  BossModeInfo info = BossFightManager::ModeInfo();
  info.kind = BossModeInfo::Kind::Endless;
  return info;
}

const char* EndlessManager::RevivesKey() const { return Stats::kEndlessRevives; }

// Play is stopped at once, because the victory window opens only two seconds later.
void EndlessManager::Victory() {
  matchStarted = levelStarted = false;
  AllowPlayerShoot(false);
  SetColliders(false);
  if (BossManager* roster = BossManager::Instance()) roster->AllowShoot(false);
  won_ = true;
  start_routine(EndlessVictory());
}

kv::Routine EndlessManager::EndlessVictory() {
  co_await kv::wait(1.0f);
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->EndMusic();
  co_await kv::wait(1.0f);
  if (VictoryManager* victory = victoryManager.get()) victory->Open(isSolo);
  co_await kv::wait(1.5f);
  if (Adverts* adverts = Adverts::In(world())) adverts->ShowInterstitial();
}
