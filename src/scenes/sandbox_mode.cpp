/*
 * Runs a practice match: two ships with counted lives, and a swaying target that takes hits and
 * can shoot back. Begin sets up the display, controls and colliders, then leaves a flag for
 * update, which opens the level once the red ship may move. Hits and bonus lives change the mode's
 * own counters first and the LifeManager display second. The target fires only while the current
 * game mode reports a match in progress.
 */
#include "scenes/sandbox_mode.h"

#include <cmath>

#include "core/ColliderManager.h"
#include "core/FlashEffect.h"
#include "core/GameModeManager.h"
#include "core/LevelManager.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "players/LifeManager.h"
#include "players/Player.h"
#include "players/PlayerControls.h"
#include "players/PlayerInterfaceManager.h"
#include "players/PlayerManager.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"

namespace korvane {

void SandboxMode::Begin() {
  // Done first, so that code called further down already finds this mode as the current one.
  if (GameModeManager* modes = GameModeManager::Instance()) modes->currentGameMode = this;
  redLives = blueLives = startLives;
  if (LifeManager* lives = LifeManager::Instance()) lives->SetLives(startLives, false);
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) {
    ui->ShowInterfaces();
    ui->ShowPlayers();
  }
  if (PlayerControls* controls = PlayerControls::Instance()) controls->ShowAll();
  if (ColliderManager* colliders = ColliderManager::Instance()) {
    if (PlayerManager* players = PlayerManager::Instance()) {
      for (Player* ship : {players->redPlayer.get(), players->bluePlayer.get()})
        if (ship != nullptr) colliders->AddCollider(ship->coll);
    }
  }
  if (GameModeManager* modes = GameModeManager::Instance()) modes->GameModeBegin();
  if (LevelManager* levels = LevelManager::Instance()) levels->SetLevel(1, title);
  waitingForShips_ = true;
}

// Polls until the red ship can move; the blue one is not consulted. With no PlayerManager or no
// red ship there is nothing to wait for, and the level starts at once. Clearing the flag first
// makes StartLevel run once per Begin.
void SandboxMode::update() {
  if (!waitingForShips_) return;
  PlayerManager* players = PlayerManager::Instance();
  Player* red = players != nullptr ? players->redPlayer.get() : nullptr;
  if (red != nullptr && !red->canMove) return;
  waitingForShips_ = false;
  StartLevel();
}

void SandboxMode::StartLevel() {
  levelStarted = true;
  PlayerManager* players = PlayerManager::Instance();
  if (players == nullptr) return;
  for (Player* ship : {players->redPlayer.get(), players->bluePlayer.get()}) {
    if (ship == nullptr) continue;
    ship->ResetWeapon();
    if (WeaponManager* weapons = ship->weaponManager.get()) weapons->AllowShoot();
  }
}

void SandboxMode::PlayerHit(bool isRed) {
  ++hitsTaken;
  // A reference, so the subtraction below changes the stored counter. Starting from 3 lives, hits
  // leave 2, 1 and 0, and the third one explodes the ship. A fourth raises hitsTaken and stops at
  // the test.
  int& lives = Lives(isRed);
  if (lives <= 0) return;
  lives -= 1;
  if (LifeManager* display = LifeManager::Instance()) display->LoseLife(isRed);
  if (lives > 0) return;
  PlayerManager* players = PlayerManager::Instance();
  Player* ship = players != nullptr ? (isRed ? players->redPlayer : players->bluePlayer).get() : nullptr;
  if (ship == nullptr) return;
  ++explosions;
  ship->Explode();
  if (reviveFallen) start_routine(Revive(isRed));
}

kv::Routine SandboxMode::Revive(bool isRed) {
  co_await kv::wait(reviveDelay);
  // The manager is looked up after the wait, not before it, as it may have changed or gone in the
  // meantime.
  if (PlayerManager* players = PlayerManager::Instance()) players->RevivePlayer(isRed);
}

void SandboxMode::LifeReceived(bool isRed, BonusLife*) {
  Lives(isRed) += 1;
  if (LifeManager* display = LifeManager::Instance()) display->ReceiveLife(isRed);
}

void SandboxTarget::start() {
  // autoFire has to be set before start, since the loop is launched only here. Clearing it later
  // silences the loop without ending it.
  if (autoFire) start_routine(FireLoop());
}

void SandboxTarget::update() {
  clock_ += world().time().delta_time;
  glm::vec3 p = transform().local_position();
  // Swings between -sway and +sway, with a full cycle of about 9 seconds (2 pi / 0.7). Only x is
  // replaced; y and z keep their values.
  p.x = sway * std::sin(clock_ * 0.7f);
  transform().set_local_position(p);
}

void SandboxTarget::GetHit(Projectile* projectile) {
  ++hitsTaken;
  if (projectile != nullptr) projectile->HitTarget();
  if (FlashEffect* effect = flash.get()) effect->Flash();
}

Projectile* SandboxTarget::FireAt(bool isRed) {
  kv::GameObject* shot = world().instantiate(projectileTemplate, projectileParent.get());
  if (shot == nullptr) return nullptr;
  // Spawned just off the target towards that ship, so it flies that way.
  const glm::vec3 at = transform().local_position() + glm::vec3(0.0f, isRed ? -60.0f : 60.0f, 0.0f);
  shot->transform().set_local_position(at);
  shot->set_tag("Projectile_Boss");
  auto* projectile = shot->get_component<Projectile>();
  if (projectile == nullptr) return nullptr;
  projectile->Setup(ProjectileOwner::Boss, ProjectileMovement::Forward, &game_object(), at.y, projectileColor, false,
                    Projectile::kKeepTemplateSpeed, 1.0f);
  return projectile;
}

kv::Routine SandboxTarget::FireLoop() {
  // Sides alternate on each interval, even when no shot is fired, so a turn that falls outside a
  // running match is skipped and not made up. Red comes first.
  for (bool red = true;; red = !red) {
    co_await kv::wait(fireInterval);
    GameMode* mode = GameModeManager::Current();
    if (autoFire && mode != nullptr && mode->GetMatchInProgress()) FireAt(red);
  }
}

}  // namespace korvane
