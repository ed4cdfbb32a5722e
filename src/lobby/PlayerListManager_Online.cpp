/*
 * Keeps copies of a room's two players and writes their nicknames to whichever text objects still
 * resolve.
 */
#include "lobby/PlayerListManager_Online.h"

#include "engine/text.h"

void PlayerListManager_Online::SetPlayers(const kv::RoomPlayer& host, const kv::RoomPlayer& other) {
  player1 = host;
  player2 = other;
  if (kv::Text* text = player1Text.get()) text->set_text(host.nickname);
  if (kv::Text* text = player2Text.get()) text->set_text(other.nickname);
}
