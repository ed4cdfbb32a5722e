/*
 * Ties one object's network view to the room client of its world. Queries and outgoing calls look
 * the client up afresh on each use, and do nothing or give a neutral answer where no connection
 * exists. Incoming calls run the other way, through Receive to the receivers among the object's
 * components.
 */
#include "netplay/RoomView.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "netplay/NetSession.h"
#include "online/RoomConnection.h"

namespace {

kv::RoomClient* Client(const kv::World& world) {
  RoomConnection* connection = RoomConnection::In(world);
  return connection != nullptr ? &connection->client() : nullptr;
}

}  // namespace

void RoomView::awake() {
  if (NetSession* session = NetSession::Instance()) session->Register(*this);
}

void RoomView::on_destroy() {
  if (NetSession* session = NetSession::Instance()) session->Unregister(*this);
}

bool RoomView::IsMine() const {
  const kv::RoomClient* client = Client(world());
  return client != nullptr && viewID != 0 && client->is_mine(viewID);
}

// An id of 0 is passed on to the client here; 0 is also the answer when there is no connection.
kv::PlayerId RoomView::Owner() const {
  const kv::RoomClient* client = Client(world());
  return client != nullptr ? client->owner(viewID) : 0;
}

void RoomView::RPC(std::string_view method, kv::RpcTarget target, std::span<const kv::RpcArg> args) {
  if (kv::RoomClient* client = Client(world()); client != nullptr && viewID != 0)
    client->remote_call(viewID, method, target, args);
}

void RoomView::RPC(std::string_view method, kv::PlayerId player, std::span<const kv::RpcArg> args) {
  if (kv::RoomClient* client = Client(world()); client != nullptr && viewID != 0)
    client->remote_call(viewID, method, kv::RpcTarget::Player, args, player);
}

void RoomView::TransferOwnership(kv::PlayerId player) {
  kv::RoomClient* client = Client(world());
  if (client != nullptr && viewID != 0 && client->owner(viewID) != player) client->transfer_ownership(viewID, player);
}

void RoomView::Receive(const kv::RemoteCall& call) {
  // The first receiver that returns true ends the search, so component order decides between two
  // that know the same method. Components being destroyed are passed over.
  for (const auto& component : game_object().components())
    if (auto* receiver = component->as<RemoteCallReceiver>(); receiver != nullptr && !component->is_destroying())
      if (receiver->ReceiveCall(call)) return;
  kv::log_info("Remote call {} has no receiver on {}", call.method, game_object().name());
}
