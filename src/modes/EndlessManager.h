#pragma once

#include "modes/BossFightManager.h"

// Endless: level after level a freshly assembled random boss, tougher,
// faster and redder each time, until the players fall or win level 100.
// The campaign's selection, lives, bonus lives, defeat and revive, with no
// upgrade choice from level 17 on and the best level kept as a record.
class EndlessManager : public kv::SceneSingleton<EndlessManager, BossFightManager> {
 public:
  static constexpr int kMaxLevel = 100;
  // The last level after which the upgrade choice is shown.
  static constexpr int kLastUpgradeLevel = 16;

  EndlessManager() { maxLevel = kMaxLevel; }

  void InitEndless() { InitBossFight(); }
  void BeginEndless();
  void StartLevel(int level) override;
  void LevelDefeated() override;
  bool IsPlayerWaitingForLastChance() const override;
  BossModeInfo ModeInfo() const override;
  void AddDamageDone(float) override {}

 protected:
  // The bonus-life timer is drawn when the match begins, so that a scene in
  // which endless is never chosen draws the same numbers as before.
  void start() override {}
  void InitMatch() override { InitEndless(); }
  void BeginMatch() override { BeginEndless(); }
  void CountBegin() override;
  void CountLoss() override {}
  const char* RevivesKey() const override;
  void Victory() override;

 private:
  kv::Routine EndlessStart();
  kv::Routine EndlessUpgradePause();
  kv::Routine EndlessVictory();
};
