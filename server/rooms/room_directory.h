#pragma once
// The lobby directory shared by every korvane-rooms node: each node publishes
// its listed rooms in Redis under a key that expires, and reads the others'.
// A node that dies stops refreshing its key, and its rooms drop out of every
// lobby once the key's time-to-live has passed.
//
// The Redis traffic runs on a thread of its own, so the ENet loop never waits
// on it: the loop hands over its rooms and picks up the other nodes' ones.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_support.h"
#include "net/room_authority.h"
#include "redis_client.h"

namespace kv::rooms {

struct DirectoryConfig {
  redis::Address redis;
  std::string prefix = "korvane-rooms:";
  // Where clients reach this node.
  net::HostPort advertise;
  std::chrono::milliseconds ttl{3000};
  std::chrono::milliseconds interval{500};
};

class RoomDirectory {
 public:
  using Log = std::function<void(net::LogLevel, const std::string&)>;
  RoomDirectory(DirectoryConfig config, Log log);
  // Takes this node out of the directory at once.
  ~RoomDirectory();
  RoomDirectory(const RoomDirectory&) = delete;
  RoomDirectory& operator=(const RoomDirectory&) = delete;

  // Throws when Redis cannot be reached at all: a wrong address shows at
  // start. Later outages are logged and the node serves on alone.
  void start();
  // The loop's side: this node's rooms and players now ...
  void publish(std::vector<RoomInfo> rooms, std::size_t players);
  // ... and the other nodes' rooms when they changed since the last call.
  std::optional<std::map<std::string, net::RemoteRoom>> take_remote();
  // The players of the other nodes, as last read.
  std::size_t remote_players() const;

  // Empty while Redis answers, else why not.
  std::string health() const;
  const DirectoryConfig& config() const { return config_; }

  // The directory as Redis holds it, for the probe: node address to the
  // number of its rooms.
  static std::map<std::string, std::size_t> read_nodes(redis::Pool& redis, const std::string& prefix);

 private:
  void loop();
  void exchange();

  DirectoryConfig config_;
  Log log_;
  std::string self_;
  redis::Pool redis_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string published_;  // this node's entry as last handed over
  std::optional<std::map<std::string, net::RemoteRoom>> remote_;
  std::map<std::string, net::RemoteRoom> last_remote_;
  std::size_t remote_players_ = 0;
  std::string error_;
};

}  // namespace kv::rooms
