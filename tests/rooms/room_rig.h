#pragma once
// Test rig for the room service: korvane-rooms in a thread on an ephemeral
// loopback port (or a loopback hub), clients that record their callbacks, and
// a raw ENet peer that can send what a well-behaved client never would.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "engine/enet_room_client.h"
#include "engine/loopback_room_client.h"
#include "net/fault_injector.h"
#include "net/protocol.h"
#include "rooms/room_server.h"

namespace kv::test {

using namespace std::chrono_literals;

// Nothing here is ever reset: flags stay true, counters and lists grow. A test that waits for a
// second event of a kind must compare counts or clear the field first.
struct Recorder final : RoomListener {
  bool connected = false;
  int joined_lobby = 0;
  bool created = false;
  bool joined_room = false;
  int left_room = 0;
  std::optional<DisconnectCause> disconnected;
  std::string disconnect_detail;
  std::vector<std::string> errors;
  std::vector<RoomInfo> room_updates;
  std::vector<std::pair<int, std::string>> create_failed, join_failed;
  std::vector<RoomPlayer> entered, left;
  std::vector<RoomProperties> properties;
  std::vector<NetObject> created_objects;
  std::vector<ViewId> destroyed_objects;
  std::vector<std::pair<ViewId, PlayerId>> ownership;
  std::vector<RemoteCall> calls;
  // Errors, lobby updates, failed creates and joins, entering players, property and ownership
  // changes and remote calls are not entered here, so their place in the sequence cannot be read
  // from it.
  std::vector<std::string> order;  // names of the callbacks, as they came

  void on_connected() override { connected = true; order.push_back("connected"); }
  void on_disconnected(DisconnectCause cause, const std::string& detail) override {
    disconnected = cause;
    disconnect_detail = detail;
    order.push_back("disconnected");
  }
  void on_error(const std::string& text) override { errors.push_back(text); }
  void on_joined_lobby() override { ++joined_lobby; order.push_back("joined_lobby"); }
  // Appends without merging, so a room that changed twice is listed twice.
  void on_room_list_update(const std::vector<RoomInfo>& changed) override {
    room_updates.insert(room_updates.end(), changed.begin(), changed.end());
  }
  void on_created_room() override { created = true; order.push_back("created"); }
  void on_create_room_failed(int code, const std::string& message) override {
    create_failed.emplace_back(code, message);
  }
  void on_joined_room() override { joined_room = true; order.push_back("joined_room"); }
  void on_join_room_failed(int code, const std::string& message) override {
    join_failed.emplace_back(code, message);
  }
  void on_player_entered(const RoomPlayer& p) override { entered.push_back(p); }
  void on_player_left(const RoomPlayer& p) override { left.push_back(p); order.push_back("player_left"); }
  void on_left_room() override { ++left_room; order.push_back("left_room"); }
  void on_room_properties_changed(const RoomProperties& changed) override { properties.push_back(changed); }
  void on_object_created(const NetObject& o) override { created_objects.push_back(o); order.push_back("object_created"); }
  void on_object_destroyed(ViewId id) override { destroyed_objects.push_back(id); order.push_back("object_destroyed"); }
  void on_ownership_changed(ViewId id, PlayerId owner) override { ownership.emplace_back(id, owner); }
  void on_remote_call(const RemoteCall& call) override { calls.push_back(call); }

  // The last lobby entry of a room, if any arrived.
  std::optional<RoomInfo> last_update(const std::string& name) const {
    // Walks from the newest entry back, so the first match is the latest state.
    for (auto it = room_updates.rbegin(); it != room_updates.rend(); ++it) {
      if (it->name == name) return *it;
    }
    return std::nullopt;
  }
};

struct Player {
  // Also holds a LoopbackRoomClient, so a test body can be written once for both transports.
  std::unique_ptr<EnetRoomClient> client;
  // The client is given this object's address as its listener, so a Player must not move once
  // connected.
  Recorder ear;
  bool frozen = false;  // not polled: a peer gone silent
  // Lets a test write player->join_room() for the client and player.ear for what it heard.
  EnetRoomClient* operator->() { return client.get(); }
};

// korvane-rooms serving in a thread of the test process.
class ServerThread {
 public:
  explicit ServerThread(rooms::ServerConfig config,
                        std::optional<net::FaultInjector::Settings> faults = {})
      : server_(adjust(std::move(config))) {
    // Started on the caller's thread, so port() is known and a failure shows in ok() before any
    // client tries to connect.
    ok_ = server_.start();
    // Installed before the thread starts, so the host is not yet being serviced while its hook is
    // set.
    if (ok_ && faults) faults_ = std::make_unique<net::FaultInjector>(server_.native_host(), *faults);
    if (ok_) thread_ = std::thread([this] { server_.run(); });
  }
  // The thread is joined before the injector goes, so no datagram is being handled when the hook
  // is removed, and the host in server_ still exists.
  ~ServerThread() {
    stop();
    faults_.reset();
  }

  // May be called more than once: after the first join the thread is no longer joinable. Tests
  // call it to read results, and the destructor calls it again.
  void stop() {
    server_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return ok_; }
  std::uint16_t port() const { return server_.port(); }
  // Read these only after stop().
  rooms::RoomServer& server() { return server_; }
  // Null when no faults were asked for or the server did not start.
  const net::FaultInjector* faults() const { return faults_.get(); }

 private:
  static rooms::ServerConfig adjust(rooms::ServerConfig c) {
    c.listen = {"127.0.0.1", 0};
    c.log_level = net::LogLevel::Error;
    // Every test client speaks from 127.0.0.1; a test that is about the
    // per-address limit sets one of its own.
    if (c.max_peers_per_address == rooms::ServerConfig{}.max_peers_per_address) {
      c.max_peers_per_address = c.authority.max_players;
    }
    return c;
  }
  rooms::RoomServer server_;
  std::unique_ptr<net::FaultInjector> faults_;
  std::thread thread_;
  bool ok_ = false;
};

enum class Transport { Enet, Loopback };

inline std::string to_string(Transport t) { return t == Transport::Enet ? "Enet" : "Loopback"; }

// A service to meet in: korvane-rooms over ENet, or a loopback hub.
class Rig {
 public:
  explicit Rig(Transport transport, rooms::ServerConfig config = {},
               std::optional<net::FaultInjector::Settings> faults = {}) {
    if (transport == Transport::Enet) {
      server_ = std::make_unique<ServerThread>(config, faults);
    } else {
      // Loopback takes just the authority part of the config and ignores the fault settings.
      hub_ = std::make_unique<LoopbackRoomHub>(config.authority);
    }
  }

  bool ok() const { return !server_ || server_->ok(); }
  // Null with loopback.
  ServerThread* server() { return server_.get(); }

  RoomClientSettings settings() const {
    RoomClientSettings s;
    s.host = "127.0.0.1";
    // Loopback has no port; 1 merely fills the field.
    s.port = server_ ? server_->port() : 1;
    s.connect_timeout = 5s;
    // Send every transform at once, so that tests need not wait for the rate.
    s.transform_send_rate = 1e6;
    return s;
  }

  // A new player, connected and with its hello answered.
  Player& connect(const std::string& nickname, std::optional<RoomClientSettings> s = {}) {
    auto p = std::make_unique<Player>();
    if (hub_) p->client = std::make_unique<LoopbackRoomClient>(*hub_);
    else p->client = std::make_unique<EnetRoomClient>();
    p->client->set_listener(&p->ear);
    // Players are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    players_.push_back(std::move(p));
    Player& player = *players_.back();
    // A refused or timed-out connection still returns the player, so callers check ear.connected.
    // Waiting for a disconnect as well ends the wait early on a refusal.
    if (player.client->connect(nickname, s.value_or(settings()))) {
      pump_until([&] { return player.ear.connected || player.ear.disconnected.has_value(); });
    }
    return player;
  }

  // Returns after the wait even if the lobby was never joined.
  Player& in_lobby(const std::string& nickname) {
    Player& p = connect(nickname);
    p->join_lobby();
    pump_until([&] { return p.ear.joined_lobby > 0; });
    return p;
  }

  // Polls every player until done() or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      poll_all();
      if (done()) return true;
      // Gives the server thread time to answer; loopback has no such thread to wait for.
      if (server_) std::this_thread::sleep_for(100us);
    }
    // Asks once more, so a condition met right at the deadline still counts.
    return done();
  }
  // Polls for a while, for checks that something does not happen.
  void pump_for(std::chrono::milliseconds span) {
    pump_until([] { return false; }, span);
  }
  void poll_all() {
    for (auto& p : players_) {
      if (!p->frozen) p->client->poll();
    }
  }

 private:
  // The service is declared before the players, so the clients are destroyed while the hub they
  // refer to still exists.
  std::unique_ptr<ServerThread> server_;
  std::unique_ptr<LoopbackRoomHub> hub_;
  std::vector<std::unique_ptr<Player>> players_;
};

// A bare ENet peer that sends whatever it is told to.
class RawPeer {
 public:
  // from: the local address to send from; 127.0.0.2 and so on look like
  // other machines to a server on 127.0.0.1.
  explicit RawPeer(std::uint16_t port, const char* from = nullptr) {
    ENetAddress local{};
    if (from) enet_address_set_host(&local, from);
    host_ = enet_host_create(from ? &local : nullptr, 1, net::kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, net::kChannelCount, 0);
  }
  ~RawPeer() { enet_host_destroy(host_); }

  bool wait_connected() {
    return service_until([&] { return connected_; });
  }
  void send_bytes(const std::vector<std::uint8_t>& bytes, net::Channel channel) {
    // The flag follows the channel: reliable packets are resent and kept in order, unsequenced
    // ones may be lost or overtaken.
    ENetPacket* packet = enet_packet_create(
        bytes.data(), bytes.size(),
        channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet);
    // Sends at once instead of at the next service call.
    enet_host_flush(host_);
  }
  // A message that encode() refuses would go out as an empty packet; use send_bytes() for
  // malformed data.
  void send(const net::Message& m) { send_bytes(net::encode(m), net::channel_of(m)); }

  // Services the host; other players are polled by the caller's pump().
  bool service_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s,
                     const std::function<void()>& pump = {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      ENetEvent e;
      // Waits up to 1 ms for an event, which also keeps the outer loop from spinning.
      while (enet_host_service(host_, &e, 1) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed_ = true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          auto r = net::decode({e.packet->data, e.packet->dataLength}, net::kMaxServerPacket);
          // Packets that do not decode are dropped without a trace, so a test sees them just as a
          // missing message.
          if (r.message) received_.push_back(std::move(*r.message));
          enet_packet_destroy(e.packet);
        }
      }
      // Pass a call to Rig::poll_all() here when other players must keep up meanwhile.
      if (pump) pump();
      if (done()) return true;
    }
    return done();
  }

  // Returns copies in order of arrival and removes nothing, so a later call includes the earlier
  // messages again.
  template <class M> std::vector<M> of() const {
    std::vector<M> out;
    for (const auto& m : received_) {
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    }
    return out;
  }
  bool closed() const { return closed_; }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  // Stays true after a disconnect, which is recorded in closed_ alone.
  bool connected_ = false;
  bool closed_ = false;
  std::vector<net::Message> received_;
};

}  // namespace kv::test
