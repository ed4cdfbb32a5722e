#pragma once

#include "economy/SpaceshipManager.h"
#include "modes/BossFightManager.h"

// The daily boss: one level against the boss the schedule spawned as the
// window's preview, both players in the same fixed ship, no selection, no
// bonus lives, at time scale 1 whatever the game speed.
class DailyBossManager : public kv::SceneSingleton<DailyBossManager, BossFightManager> {
 public:
  int currentBossID = 1;
  // A mid-speed, mid-size ship, the same for every player.
  SpaceshipStats dailySpaceship{1, 4, 4};
  SpaceshipBody dailyBody;

  static constexpr const char* kCaption = "Daily Boss";

  void SetPlayers(bool solo) override;
  void SetDifficulty(int difficulty) override;
  void PlayerReady(bool red) override;
  void InitDailyBoss();
  void BeginDailyBoss();
  void StartLevel(int level) override;
  void LevelDefeated() override;
  bool CanPause() override { return matchStarted; }
  bool IgnoresGameSpeed() const override { return true; }
  BossModeInfo ModeInfo() const override;
  void AddDamageDone(float) override {}

 protected:
  // No bonus lives: nothing to draw.
  void start() override {}
  void InitMatch() override { InitDailyBoss(); }
  void BeginMatch() override { BeginDailyBoss(); }
  void CountVictory(float elapsed) override;
  void CountLoss() override {}
  const char* RevivesKey() const override;
  bool SoloClearsOptions() const override { return false; }
  bool FlashesOnLife() const override { return false; }

 private:
  kv::Routine DailyStart();
};
