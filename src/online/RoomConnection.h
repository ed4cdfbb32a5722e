#pragma once

#include <memory>
#include <vector>

#include "engine/room_client.h"
#include "engine/world.h"

// This device's link to the real-time room service: one room client for the
// app's whole run (a scene reload keeps the connection), polled once per
// frame so that its callbacks run on the main thread.
//
// The lobby and the online match both listen to the one client, so the
// connection is the client's only listener and hands every callback on to
// the listeners added here, in the order they were added.
class RoomConnection : public kv::Service, private kv::RoomListener {
 public:
  explicit RoomConnection(std::unique_ptr<kv::RoomClient> client);
  ~RoomConnection() override;

  kv::RoomClient& client() { return *client_; }
  // Leaves the room service; nothing when already disconnected. The online match
  // ends this way before the menu comes back, and the backend at every
  // main-scene start, so a later match starts from a fresh connection.
  void Disconnect();

  // A listener added twice is held once. Removing one during a callback is
  // safe: it gets no further callbacks, also not the rest of that one.
  void AddListener(kv::RoomListener* listener);
  void RemoveListener(kv::RoomListener* listener);

  void poll(kv::World&) override;

  // The world's connection, or null where none was installed (tests, tools).
  static RoomConnection* In(const kv::World& world) { return world.service<RoomConnection>(); }
  static RoomConnection& Install(kv::World& world, std::unique_ptr<kv::RoomClient> client);

 private:
  template <class Call>
  void Each(const Call& call);

  void on_connected() override;
  void on_disconnected(kv::DisconnectCause cause, const std::string& detail) override;
  void on_error(const std::string& text) override;
  void on_joined_lobby() override;
  void on_room_list_update(const std::vector<kv::RoomInfo>& changed) override;
  void on_created_room() override;
  void on_create_room_failed(int code, const std::string& message) override;
  void on_joined_room() override;
  void on_join_room_failed(int code, const std::string& message) override;
  void on_player_entered(const kv::RoomPlayer& player) override;
  void on_player_left(const kv::RoomPlayer& player) override;
  void on_left_room() override;
  void on_room_properties_changed(const kv::RoomProperties& changed) override;
  void on_object_created(const kv::NetObject& object) override;
  void on_object_destroyed(kv::ViewId view_id) override;
  void on_ownership_changed(kv::ViewId view_id, kv::PlayerId new_owner) override;
  void on_remote_call(const kv::RemoteCall& call) override;

  std::unique_ptr<kv::RoomClient> client_;
  // Removed entries turn null until the outermost callback has finished, so
  // a listener that leaves mid-callback never shifts the loop.
  std::vector<kv::RoomListener*> listeners_;
  int dispatching_ = 0;
};
