#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "net/room_types.h"

namespace kv {
class Text;
}

// The names of the two players of a room: the host first.
class PlayerListManager_Online : public kv::SceneSingleton<PlayerListManager_Online> {
 public:
  kv::RoomPlayer player1;
  kv::RoomPlayer player2;
  kv::Ref<kv::Text> player1Text;
  kv::Ref<kv::Text> player2Text;

  void SetPlayers(const kv::RoomPlayer& host, const kv::RoomPlayer& other);
};
