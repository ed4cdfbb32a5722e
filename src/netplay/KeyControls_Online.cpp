/*
 * Key presses set steering flags on the ship this device owns, and releases clear them, so a held
 * key keeps acting between frames. Nothing happens before the match has started or while the local
 * ship is absent. In versus, a press also fires one hand through GameModeManager.
 */
#include "netplay/KeyControls_Online.h"

#include "core/GameModeManager.h"
#include "engine/input.h"
#include "netplay/OnlineMatch.h"
#include "netplay/Player_Online.h"
#include "players/KeyBindings.h"

void KeyControls_Online::update() {
  const kv::Input* input = world().service<kv::Input>();
  const OnlineMatch* match = OnlineMatch::Instance();
  if (input == nullptr || match == nullptr || !match->started) return;
  Player_Online* ship = match->LocalShip();
  if (ship == nullptr || !ship->IsMine()) return;
  for (const keys::ShipBinding& binding : keys::kShips) {
    if (!binding.isRed) continue;
    if (input->key_down(binding.right)) ship->MoveRight(true);
    if (input->key_up(binding.right)) ship->MoveRight(false);
    if (input->key_down(binding.left)) ship->MoveLeft(true);
    if (input->key_up(binding.left)) ship->MoveLeft(false);
  }
  GameModeManager* modes = GameModeManager::Instance();
  if (modes == nullptr || match->roomType != RoomType::Versus) return;
  for (const keys::ShootBinding& binding : keys::kVersusShoot) {
    if (!binding.isRed || !input->key_down(binding.key)) continue;
    // The same keys fire for different colours: Red on the host, Blue on the joiner.
    if (match->isHost) modes->VersusShoot_Red(binding.isLeft);
    else modes->VersusShoot_Blue(binding.isLeft);
  }
}
