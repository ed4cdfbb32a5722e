#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// The menu's shop button: its badge tells that the daily ticket waits.
class ShopButton : public kv::Component {
 public:
  kv::Ref<kv::GameObject> storeNotification;

 protected:
  void start() override;
};
