#pragma once

#include <vector>

#include "backend/GameEvent.h"
#include "engine/scene_singleton.h"

// The online modes pay twice the tickets while this event is current.
class GameEvent_DoubleTicketsOnline : public kv::SceneSingleton<GameEvent_DoubleTicketsOnline, GameEvent> {
 public:
  std::vector<kv::Ref<kv::GameObject>> eventObject;

  void ShowEvent() override;
};
