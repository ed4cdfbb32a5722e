#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/NetworkView.h"
#include "net/room_types.h"

// A component that runs remote calls addressed to its object. Each one
// answers the methods it knows and leaves the rest to the others.
class RemoteCallReceiver {
 public:
  virtual ~RemoteCallReceiver() = default;
  // True when the call was one of this receiver's methods.
  virtual bool ReceiveCall(const kv::RemoteCall& call) = 0;
};

// The network view of one object: its id in the room, its ownership, the
// remote calls sent from it and delivered to it. Scene objects get a fixed
// id below kFirstPlayerViewId; networked copies get theirs from the room.
class RoomView : public NetworkView {
 public:
  kv::ViewId viewID = 0;
  // The owner's position and rotation reach the other copy.
  bool synchronizeTransform = false;

  kv::ViewId ViewID() const override { return viewID; }
  bool IsMine() const override;
  kv::PlayerId Owner() const;
  void RPC(std::string_view method, kv::RpcTarget target, std::span<const kv::RpcArg> args = {}) override;
  void RPC(std::string_view method, kv::PlayerId player, std::span<const kv::RpcArg> args = {});
  // Hands the view to a player (the host takes the modes' views at the start).
  void TransferOwnership(kv::PlayerId player);
  // Runs a call on the receivers of this object, in component order.
  void Receive(const kv::RemoteCall& call);

 protected:
  void awake() override;
  void on_destroy() override;
};

// Reads an argument of a remote call; nothing when the other device sent
// fewer arguments or another type.
template <class T>
std::optional<T> Arg(const kv::RemoteCall& call, std::size_t index) {
  if (index >= call.args.size()) return std::nullopt;
  if (const T* value = std::get_if<T>(&call.args[index])) return *value;
  return std::nullopt;
}
