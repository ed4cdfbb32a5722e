/*
 * Turns the presses and releases of two keys into the steering flags of one ship, which the ship's
 * own update then turns into movement.
 */
#include "players/KeyControls.h"

#include "engine/input.h"
#include "players/Player.h"
#include "players/PlayerManager.h"

void KeyControls::update() {
  const kv::Input* input = world().service<kv::Input>();
  PlayerManager* players = PlayerManager::Instance();
  if (input == nullptr || players == nullptr) return;
  // Looked up afresh on each update, so a frame without that ship is skipped.
  Player* ship = (isRed ? players->redPlayer : players->bluePlayer).get();
  if (ship == nullptr) return;
  // Unknown stands for no key: unmapped keys of a keyboard report as it.
  if (keyRight != kv::Key::Unknown) {
    if (input->key_down(keyRight)) ship->MoveRight(true);
    if (input->key_up(keyRight)) ship->MoveRight(false);
  }
  if (keyLeft != kv::Key::Unknown) {
    if (input->key_down(keyLeft)) ship->MoveLeft(true);
    if (input->key_up(keyLeft)) ship->MoveLeft(false);
  }
}
