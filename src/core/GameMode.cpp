/*
 * Gives each event an empty handler and each question a neutral answer, so that a mode overrides
 * only what concerns it.
 */
#include "core/GameMode.h"

void GameMode::PlayerReady(bool) {}
void GameMode::PlayerHit(bool) {}
void GameMode::BossDied(Boss*) {}
void GameMode::SetSharedLife() {}
void GameMode::LifeReceived(bool, BonusLife*) {}
void GameMode::LevelDefeated() {}
// Reports the public levelStarted flag, which nothing in this base class sets after its initial
// false.
bool GameMode::GetMatchInProgress() { return levelStarted; }
bool GameMode::CanPause() { return true; }
bool GameMode::IsSolo() { return false; }
void GameMode::UpgradesDone() {}
void GameMode::RevivedByAD() {}
void GameMode::SetRed(Player_Online*) {}
void GameMode::SetBlue(Player_Online*) {}
void GameMode::OtherPlayerReady(bool) {}
void GameMode::VersusShoot_Red(bool) {}
void GameMode::VersusShoot_Blue(bool) {}
bool GameMode::IsOnline() const { return false; }
// Goes through the virtual IsOnline, so a mode that overrides only that one also ignores the game
// speed; an offline mode has to override this itself.
bool GameMode::IgnoresGameSpeed() const { return IsOnline(); }
bool GameMode::HitStopsFiring() const { return true; }
// Returns the struct's defaults: Kind::Other, level 1, not hard.
BossModeInfo GameMode::ModeInfo() const { return {}; }
void GameMode::AddDamageDone(float) {}
bool GameMode::AllowsLockedWeapons() const { return false; }
