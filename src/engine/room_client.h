#pragma once
// The game's way to the real-time room service: connection, lobby, rooms of
// two, networked objects, remote calls and synchronised transforms.
//
// Everything is asynchronous. A call returns at once: false means it was
// refused on the spot (not connected, not in a room, not the owner, bad
// arguments) and the reason follows as an error callback. Outcomes and
// everything the other peers do arrive as callbacks, and every callback runs
// inside poll(), which the main loop calls once per frame; none runs on any
// other thread or from inside another call.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/room_types.h"

namespace kv {

struct RoomClientSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7777;
  // Giving up on a server that does not answer the connection.
  std::chrono::milliseconds connect_timeout{5000};
  // Dropping a connection on which nothing is acknowledged any more.
  std::chrono::milliseconds timeout{10000};
  // Transforms of owned objects go out at most this often per object.
  double transform_send_rate = 20.0;

  // "HOST:PORT", as the --rooms option gives it.
  static std::optional<RoomClientSettings> parse(std::string_view host_port);
};

// Receives the service's callbacks. Every operation has an empty default, so a
// listener overrides only what it needs.
class RoomListener {
 public:
  virtual ~RoomListener() = default;

  virtual void on_connected() {}
  virtual void on_disconnected(DisconnectCause /*cause*/, const std::string& /*detail*/) {}
  virtual void on_error(const std::string& /*text*/) {}

  virtual void on_joined_lobby() {}
  // The rooms that changed since the last call; the first call after joining
  // the lobby carries all rooms. A room that vanished or turned invisible comes
  // with removed_from_list set.
  virtual void on_room_list_update(const std::vector<RoomInfo>& /*changed*/) {}

  // The creator gets on_created_room and then on_joined_room.
  virtual void on_created_room() {}
  virtual void on_create_room_failed(int /*code*/, const std::string& /*message*/) {}
  virtual void on_joined_room() {}
  virtual void on_join_room_failed(int /*code*/, const std::string& /*message*/) {}
  virtual void on_player_entered(const RoomPlayer& /*player*/) {}
  virtual void on_player_left(const RoomPlayer& /*player*/) {}
  // After leaving a room the client is back in the lobby if it had joined it,
  // and on_joined_lobby follows with the full room list.
  virtual void on_left_room() {}
  virtual void on_room_properties_changed(const RoomProperties& /*changed*/) {}

  // An object created by another peer now exists here (also each object that
  // was already in the room on joining). Objects this peer creates get no
  // callback: instantiate() returns their view id.
  virtual void on_object_created(const NetObject& /*object*/) {}
  // An object destroyed by its owner, or with its creator leaving the room.
  virtual void on_object_destroyed(ViewId /*view_id*/) {}
  virtual void on_ownership_changed(ViewId /*view_id*/, PlayerId /*new_owner*/) {}
  virtual void on_remote_call(const RemoteCall& /*call*/) {}
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;

  // The listener must outlive the client or be replaced (nullptr drops callbacks).
  virtual void set_listener(RoomListener* listener) = 0;

  // A connection that cannot be started (a name that does not resolve) or is
  // not answered in time ends in on_disconnected with ConnectFailed.
  virtual bool connect(const std::string& nickname, const RoomClientSettings& settings) = 0;
  virtual void disconnect() = 0;
  // True from on_connected until the connection ends.
  virtual bool is_connected() const = 0;
  virtual void poll() = 0;

  // The local player; its id is 0 until connected.
  virtual const RoomPlayer& local_player() const = 0;
  virtual int players_online() const = 0;

  virtual bool join_lobby() = 0;
  virtual bool in_lobby() const = 0;
  // The lobby's current rooms, removed ones excluded.
  virtual std::vector<RoomInfo> room_list() const = 0;

  virtual bool create_room(const std::string& name, const RoomOptions& options) = 0;
  virtual bool join_room(const std::string& name) = 0;
  virtual bool leave_room() = 0;
  // nullptr outside a room.
  virtual const CurrentRoom* current_room() const = 0;
  virtual bool is_master() const = 0;
  virtual bool set_room_properties(const RoomProperties& properties) = 0;
  virtual bool set_room_open(bool open) = 0;
  virtual bool set_room_visible(bool visible) = 0;

  // Creates an object from an allowed template on every peer, owned by this
  // one. Returns its view id, or 0 when refused.
  virtual ViewId instantiate(const std::string& template_name, const glm::vec3& position,
                             const glm::quat& rotation) = 0;
  virtual bool destroy(ViewId view_id) = 0;
  // A networked object, or a scene object (ids below kFirstPlayerViewId exist in
  // every room; the room's master controls them until one is handed over).
  virtual std::optional<NetObject> find_object(ViewId view_id) const = 0;
  virtual bool is_mine(ViewId view_id) const = 0;
  virtual PlayerId owner(ViewId view_id) const = 0;
  virtual bool transfer_ownership(ViewId view_id, PlayerId new_owner) = 0;

  // Runs method on the object's copy on each target, in sending order. All
  // includes this peer: the call comes back through the server, so every peer
  // sees the calls to All in one order. target_player is for RpcTarget::Player.
  virtual bool remote_call(ViewId view_id, std::string_view method, RpcTarget target,
                           std::span<const RpcArg> args, PlayerId target_player = 0) = 0;

  // The position and rotation of an owned object, sent to the other peers at
  // the transform send rate; the latest one wins there.
  virtual bool set_transform(ViewId view_id, const glm::vec3& position,
                             const glm::quat& rotation) = 0;
};

}  // namespace kv
