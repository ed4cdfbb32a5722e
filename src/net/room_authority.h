#pragma once
// The authority for rooms and networked objects, apart from any transport:
// korvane-rooms feeds it what arrives over ENet, the loopback room client what
// arrives through memory. It checks everything a client sends and answers
// through an AuthorityOutput. Single-threaded: call it from one thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/protocol.h"
#include "net/room_types.h"

namespace kv::net {

using Clock = std::chrono::steady_clock;

// The transport's handle of a connection. It doubles as the player id, so the
// transport must never hand out one twice, nor 0.
using PeerId = PlayerId;

struct AuthorityConfig {
  std::size_t max_rooms = 1000;
  std::size_t max_players = 4000;
  // A token bucket per connection: every packet costs one token.
  double message_rate = 300.0;
  double message_burst = 600.0;
  std::chrono::milliseconds hello_timeout{5000};
};

class AuthorityOutput {
 public:
  virtual ~AuthorityOutput() = default;
  virtual void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // Ends the connection once what was sent before has gone out. The authority
  // has already forgotten the peer when it calls this.
  virtual void close(PeerId peer, DisconnectCause cause) = 0;
};

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };
using LogSink = std::function<void(LogLevel, const std::string&)>;

struct AuthorityStats {
  std::uint64_t packets = 0;
  std::uint64_t calls_relayed = 0;
  std::uint64_t states_relayed = 0;
  std::uint64_t states_dropped = 0;  // stale, from a non-owner or for a gone object
  std::uint64_t refused_peers = 0;
};

// A room that another node of the service holds, as its directory lists it.
struct RemoteRoom {
  RoomInfo info;
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const RemoteRoom&, const RemoteRoom&) = default;
};

class RoomAuthority {
 public:
  RoomAuthority(AuthorityConfig config, AuthorityOutput& output, LogSink log);
  ~RoomAuthority();
  RoomAuthority(const RoomAuthority&) = delete;
  RoomAuthority& operator=(const RoomAuthority&) = delete;

  void connected(PeerId peer, std::string address, Clock::time_point now);
  void received(PeerId peer, Channel channel, std::span<const std::uint8_t> packet,
                Clock::time_point now);
  // The transport lost the connection (time-out or the client's own goodbye).
  void disconnected(PeerId peer, DisconnectCause cause);
  // Sends lobby changes and the players-online count, enforces hello time-outs.
  // Call after every batch of received packets.
  void tick(Clock::time_point now);
  // Tells every connected peer that the server goes down and closes them.
  void shutdown();
  // Turns a connection away for a reason only the transport can see (such as
  // its address), with the same goodbye, log line and count as any refusal.
  void refuse_peer(PeerId peer, DisconnectCause cause, const std::string& detail);

  // The rooms of the other nodes: this lobby lists them beside its own, and
  // joining one is answered with a redirect to its node. Replaces the last set;
  // the lobby hears what changed at the next tick.
  void set_remote_rooms(std::map<std::string, RemoteRoom> rooms);
  // The players connected to the other nodes: the players-online count the
  // clients hear is of the whole service.
  void set_remote_players(std::size_t count) { remote_players_ = count; }
  // This node's rooms as its lobby shows them, for the directory.
  std::vector<RoomInfo> listed_rooms() const;

  std::size_t room_count() const { return rooms_.size(); }
  std::size_t peer_count() const { return peers_.size(); }
  // This node's own players (the clients hear the whole service's count).
  std::size_t players_online() const { return greeted_; }
  const AuthorityStats& stats() const { return stats_; }

 private:
  struct Object {
    ViewId view_id = 0;
    PlayerId owner = 0;
    PlayerId creator = 0;
    std::uint32_t epoch = 0;
    std::uint32_t last_sequence = 0;
    bool has_state = false;
    std::string template_name;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct Room {
    std::string name;
    int max_players = 2;
    bool open = true;
    bool visible = true;
    RoomProperties properties;
    std::vector<std::string> lobby_keys;
    std::vector<PeerId> players;  // order of entry; the first is the master
    std::uint32_t next_block = 1;
    std::map<ViewId, Object> objects;  // networked objects and owned scene objects
  };
  struct Peer {
    PeerId id = 0;
    std::string address;
    Clock::time_point connected_at;
    bool greeted = false;
    std::string nickname;
    bool wants_lobby = false;  // joined the lobby; returns to it after a room
    Room* room = nullptr;
    ViewId view_base = 0;
    std::size_t objects = 0;  // live objects created in the current room
    double tokens = 0.0;
    Clock::time_point refilled_at;
  };

  void handle(Peer& peer, Message& message, Clock::time_point now);
  void on_hello(Peer& peer, const Hello& m);
  void on_join_lobby(Peer& peer);
  void on_create(Peer& peer, CreateRoom& m);
  void on_join(Peer& peer, const JoinRoom& m);
  void on_leave(Peer& peer);
  void on_set_properties(Peer& peer, const SetProperties& m);
  void on_set_flags(Peer& peer, std::optional<bool> open, std::optional<bool> visible);
  void on_instantiate(Peer& peer, const Instantiate& m);
  void on_destroy(Peer& peer, const Destroy& m);
  void on_transfer(Peer& peer, const TransferOwnership& m);
  void on_call(Peer& peer, CallRequest& m);
  void on_state(Peer& peer, const StateUpdate& m);

  void enter_room(Peer& peer, Room& room);
  void leave_room(Peer& peer, bool answer);
  void send_lobby(Peer& peer);
  RoomInfo info_of(const Room& room) const;
  // What the lobby shows under a name: the own room, else another node's.
  std::optional<RoomInfo> lobby_entry(const std::string& name) const;
  bool controls(const Room& room, const Object& object, PlayerId player) const;

  void send(PeerId peer, const Message& message);
  void send_room(const Room& room, const Message& message, PeerId except = 0);
  void refuse(Peer& peer, DisconnectCause cause, const std::string& detail);
  void forget(PeerId peer);
  void log(LogLevel level, const std::string& line) const;
  std::string describe(const Peer& peer) const;

  AuthorityConfig config_;
  AuthorityOutput& out_;
  LogSink log_;
  std::unordered_map<PeerId, Peer> peers_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::set<PeerId> lobby_;             // peers that receive room-list changes now
  std::set<std::string> dirty_rooms_;  // rooms whose lobby entry changed
  std::set<std::string> listed_;       // names the lobby's peers may show
  std::map<std::string, RemoteRoom> remote_;
  std::size_t remote_players_ = 0;
  std::size_t online_total() const { return greeted_ + remote_players_; }
  std::size_t greeted_ = 0;
  std::size_t online_sent_ = 0;
  Clock::time_point online_sent_at_{};
  Clock::time_point hellos_checked_at_{};
  AuthorityStats stats_;
};

}  // namespace kv::net
