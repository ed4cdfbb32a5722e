#pragma once

#include "engine/component.h"
#include "netplay/RoomView.h"

// On a networked boss: the orders its owner (the host) sends to the copy on
// the other device.
class Boss_Online : public kv::Component, public RemoteCallReceiver {
 public:
  bool ReceiveCall(const kv::RemoteCall& call) override;
};
