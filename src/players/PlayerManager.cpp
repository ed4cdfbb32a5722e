/*
 * Brings a ship back into play and passes hits and gained lives on to LifeManager; a call does
 * nothing when the ship or the LifeManager it needs is absent.
 */
#include "players/PlayerManager.h"

#include "core/ColliderManager.h"
#include "engine/game_object.h"
#include "players/LifeManager.h"
#include "players/Player.h"

void PlayerManager::RevivePlayer(bool isRed) {
  Player* ship = (isRed ? redPlayer : bluePlayer).get();
  if (ship == nullptr) return;
  ship->game_object().set_active(true);
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->AddCollider(ship->coll);
  ship->SetInvincible();
  // The ship's own overload, not the method below, so LifeManager is not called here.
  ship->ReceiveLife();
}

void PlayerManager::PlayerHit(bool isRed) {
  if (LifeManager* lives = LifeManager::Instance()) lives->LoseLife(isRed);
}

void PlayerManager::ReceiveLife(bool isRed) {
  if (LifeManager* lives = LifeManager::Instance()) lives->ReceiveLife(isRed);
}
