#pragma once

#include "core/GameMode.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

// Holds the mode that runs and forwards events to it, so that no caller
// needs to know which mode that is.
class GameModeManager : public kv::SceneSingleton<GameModeManager> {
 public:
  kv::Ref<GameMode> currentGameMode;
  bool isHost = false;

  void PlayerReady(bool isRed);
  void PlayerHit(bool isRed);
  void LevelDefeated();
  void VersusShoot_Red(bool isLeft);
  void VersusShoot_Blue(bool isLeft);
  void BossDestroyed(Boss* boss);
  bool IsSolo();
  bool IsOnline();
  void GameModeBegin();

  // The current mode of the running world, or null before one is chosen.
  static GameMode* Current();
  // The time scale a match runs at: 1 online and in the daily boss, else
  // the chosen game speed.
  static float MatchTimescale(const kv::World& world);
};
