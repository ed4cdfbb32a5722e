#pragma once

#include <span>
#include <string_view>

#include "engine/component.h"
#include "net/room_types.h"

// An object's presence in the online room: whether this device owns it and
// a way to run one of its methods on the other device. The online play
// layer implements it; the match core and the bosses only ask.
class NetworkView : public kv::Component {
 public:
  virtual kv::ViewId ViewID() const = 0;
  virtual bool IsMine() const = 0;
  virtual void RPC(std::string_view method, kv::RpcTarget target, std::span<const kv::RpcArg> args = {}) = 0;
};
