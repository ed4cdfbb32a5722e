#pragma once

#include <memory>

#include "engine/room_client.h"
#include "engine/world.h"

// This device's link to the real-time room service: one room client for the
// app's whole run (a scene reload keeps the connection), polled once per
// frame so that its callbacks run on the main thread.
class RoomConnection : public kv::Service {
 public:
  explicit RoomConnection(std::unique_ptr<kv::RoomClient> client);

  kv::RoomClient& client() { return *client_; }
  // Leaves the room service; nothing when already disconnected. The online match
  // ends this way before the menu comes back, and the backend at every
  // main-scene start, so a later match starts from a fresh connection.
  void Disconnect();

  void poll(kv::World&) override;

  // The world's connection, or null where none was installed (tests, tools).
  static RoomConnection* In(const kv::World& world) { return world.service<RoomConnection>(); }
  static RoomConnection& Install(kv::World& world, std::unique_ptr<kv::RoomClient> client);

 private:
  std::unique_ptr<kv::RoomClient> client_;
};
