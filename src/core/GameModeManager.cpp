/*
 * Passes match events and queries on to whichever mode currentGameMode refers to, and drops them
 * when there is none. Whether a mode is online is decided by comparing its pointer with the mode
 * references in MatchHooks. The start of a match goes out through a hook there and not to the
 * mode.
 */
#include "core/GameModeManager.h"

#include "core/MatchHooks.h"

// NOTE: the scene's flow chooses a mode before any event can arise; the
// null checks only keep a stray event (a test, a debugging hook) harmless.

void GameModeManager::PlayerReady(bool isRed) {
  if (GameMode* mode = currentGameMode.get()) mode->PlayerReady(isRed);
}

void GameModeManager::PlayerHit(bool isRed) {
  if (GameMode* mode = currentGameMode.get()) mode->PlayerHit(isRed);
}

void GameModeManager::LevelDefeated() {
  if (GameMode* mode = currentGameMode.get()) mode->LevelDefeated();
}

void GameModeManager::VersusShoot_Red(bool isLeft) {
  if (GameMode* mode = currentGameMode.get()) mode->VersusShoot_Red(isLeft);
}

void GameModeManager::VersusShoot_Blue(bool isLeft) {
  if (GameMode* mode = currentGameMode.get()) mode->VersusShoot_Blue(isLeft);
}

void GameModeManager::BossDestroyed(Boss* boss) {
  if (GameMode* mode = currentGameMode.get()) mode->BossDied(boss);
}

bool GameModeManager::IsSolo() {
  GameMode* mode = currentGameMode.get();
  // Without a mode the answer is false, so LevelManager, for one, then takes its two-player
  // branch.
  return mode != nullptr && mode->IsSolo();
}

bool GameModeManager::IsOnline() {
  GameMode* mode = currentGameMode.get();
  // This test has to come first: an unset reference in the hooks yields null too and would compare
  // equal to a missing mode.
  if (mode == nullptr) return false;
  const MatchHooks& hooks = MatchHooks::Of(world());
  return mode == hooks.onlineVersusMode.get() || mode == hooks.onlineBossFightMode.get();
}

void GameModeManager::GameModeBegin() {
  MatchHooks& hooks = MatchHooks::Of(world());
  if (hooks.onGameModeBegin) hooks.onGameModeBegin();
}

GameMode* GameModeManager::Current() {
  GameModeManager* manager = Instance();
  return manager == nullptr ? nullptr : manager->currentGameMode.get();
}
