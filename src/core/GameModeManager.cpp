/*
 * Passes match events and questions on to the mode in currentGameMode; with none chosen, events
 * are dropped and questions are answered with false. It also sets off the adverts and seasonal
 * events when a match begins, and settles the time scale by asking the mode before the player's
 * option.
 */
#include "core/GameModeManager.h"

#include "core/Adverts.h"
#include "core/MatchOptions.h"
#include "core/SeasonalEvents.h"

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

// Reaches the mode under another name, BossDied.
void GameModeManager::BossDestroyed(Boss* boss) {
  if (GameMode* mode = currentGameMode.get()) mode->BossDied(boss);
}

bool GameModeManager::IsSolo() {
  GameMode* mode = currentGameMode.get();
  return mode != nullptr && mode->IsSolo();
}

bool GameModeManager::IsOnline() {
  GameMode* mode = currentGameMode.get();
  return mode != nullptr && mode->IsOnline();
}

// Either service may be absent from the world, in which case its step is skipped.
void GameModeManager::GameModeBegin() {
  if (Adverts* adverts = Adverts::In(world())) adverts->LoadMatchAdverts();
  if (SeasonalEvents* events = SeasonalEvents::In(world())) events->MatchBegins();
}

// Null both when there is no manager and when no mode is chosen, so callers must check the result.
GameMode* GameModeManager::Current() {
  GameModeManager* manager = Instance();
  return manager == nullptr ? nullptr : manager->currentGameMode.get();
}

// With the option at 1.5, a mode that ignores game speed gets 1 and another mode, or none, gets
// 1.5. The given world serves only to find the options; the mode comes from the singleton.
float GameModeManager::MatchTimescale(const kv::World& world) {
  const GameMode* mode = Current();
  if (mode != nullptr && mode->IgnoresGameSpeed()) return 1.0f;
  return MatchOptions::Of(world).GameTimescale();
}
