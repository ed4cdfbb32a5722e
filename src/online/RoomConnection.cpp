#include "online/RoomConnection.h"

#include <utility>

RoomConnection::RoomConnection(std::unique_ptr<kv::RoomClient> client) : client_(std::move(client)) {}

// NOTE: also while the connection is still being made, so that a match
// left early does not come back connected.
void RoomConnection::Disconnect() { client_->disconnect(); }

void RoomConnection::poll(kv::World&) { client_->poll(); }

RoomConnection& RoomConnection::Install(kv::World& world, std::unique_ptr<kv::RoomClient> client) {
  return world.add_service(std::make_unique<RoomConnection>(std::move(client)));
}
