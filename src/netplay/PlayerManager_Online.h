#pragma once

#include "engine/component.h"
#include "engine/ref.h"

class RoomView;

// Created through the room by each device at the start of an online match;
// the copy this device owns creates this device's ship.
class PlayerManager_Online : public kv::Component {
 public:
  kv::Ref<RoomView> PV;
  bool isHost = false;

  static constexpr const char* kTemplate = "PlayerManager";

 protected:
  void start() override;
};
