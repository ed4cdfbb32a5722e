#pragma once
// korvane-rooms: the room authority behind an ENet host.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <enet/enet.h>

#include "net/enet_support.h"
#include "net/room_authority.h"
#include "rooms/room_directory.h"

namespace kv::rooms {

struct ServerConfig {
  net::HostPort listen{"127.0.0.1", 7777};
  net::AuthorityConfig authority;
  // A peer that acknowledges nothing for this long is dropped.
  std::chrono::milliseconds peer_timeout{10000};
  // Connections one IP address may hold at once; more are turned away, so
  // that one machine cannot take every slot. Small, but room for a household
  // behind one router.
  std::size_t max_peers_per_address = 8;
  net::LogLevel log_level = net::LogLevel::Info;
  // Set: one node of several, meeting in one lobby through the directory.
  // An advertised port of 0 stands for the port bound.
  std::optional<DirectoryConfig> directory;
};

class RoomServer {
 public:
  explicit RoomServer(ServerConfig config);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds the socket; false (with error()) when that fails.
  bool start();
  const std::string& error() const { return error_; }
  // The port actually bound (useful with port 0).
  std::uint16_t port() const;

  // Serves until stop() is called, then says goodbye to every peer.
  void run();
  // Handles whatever arrives within timeout_ms; the building block of run().
  // Answers leave at the start of the next call.
  void service(std::uint32_t timeout_ms);
  // Safe from any thread and from a signal handler.
  void request_stop() { stop_requested_.store(true); }
  bool stop_requested() const { return stop_requested_.load(); }

  const net::RoomAuthority& authority() const { return *authority_; }
  // Null for a single node.
  const RoomDirectory* directory() const { return directory_.get(); }
  ENetHost* native_host() { return host_; }

 private:
  class Output;

  void log(net::LogLevel level, const std::string& line) const;
  void close_host();
  void fit_slots(net::Clock::time_point now);
  void sync_directory(net::Clock::time_point now);
  static int ENET_CALLBACK on_datagram(ENetHost* host, ENetEvent* event);

  ServerConfig config_;
  net::EnetLibrary library_;
  ENetHost* host_ = nullptr;
  std::size_t slot_capacity_ = 0;
  net::Clock::time_point slots_fitted_at_{};
  std::unique_ptr<Output> output_;
  std::unique_ptr<net::RoomAuthority> authority_;
  std::unique_ptr<RoomDirectory> directory_;
  net::Clock::time_point directory_synced_at_{};
  std::atomic<bool> stop_requested_{false};
  std::uint32_t next_peer_id_ = 1;
  std::string error_;
};

const char* to_string(net::LogLevel level);

}  // namespace kv::rooms
