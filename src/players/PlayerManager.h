#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"

class Player;

// Knows the two local ships and revives one.
class PlayerManager : public kv::SceneSingleton<PlayerManager> {
 public:
  kv::Ref<Player> redPlayer;
  kv::Ref<Player> bluePlayer;

  void RevivePlayer(bool isRed);
  void PlayerHit(bool isRed);
  void ReceiveLife(bool isRed);
};
