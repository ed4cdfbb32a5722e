/*
 * Keeps this node's lobby entry in Redis and gathers the entries of the other nodes. publish()
 * stores the rooms as JSON text and wakes the directory thread, whose loop() runs exchange() on a
 * change or when the interval is over. exchange() writes that text, reads the other entries
 * through read_entry() and leaves the result for take_remote(). One mutex guards the fields both
 * threads share, and it is not held during Redis calls. start() does the first exchange before the
 * thread exists, so the two never exchange at once.
 */
#include "rooms/room_directory.h"

#include <nlohmann/json.hpp>

#include "net/protocol.h"

namespace kv::rooms {
namespace {

using nlohmann::json;

// read_entry() looks up these same keys in other nodes' entries, so a key can only be renamed in
// both places and on all nodes together.
json to_json(const std::vector<RoomInfo>& rooms, std::size_t players) {
  json list = json::array();
  for (const RoomInfo& r : rooms) {
    list.push_back({{"name", r.name},
                    {"players", r.player_count},
                    {"max", r.max_players},
                    {"open", r.is_open},
                    {"properties", r.custom_properties}});
  }
  return {{"players", players}, {"rooms", list}};
}

// The limit counts bytes, not characters: a letter that takes two bytes in UTF-8 uses up two.
bool fits(const std::string& text, std::size_t max) { return text.size() <= max && net::is_valid_utf8(text); }

// Another node's entry; what does not fit the protocol's limits is left out,
// so a bad entry never reaches a client.
// Returns the node's player count.
std::size_t read_entry(const std::string& address, const std::string& text,
                       std::map<std::string, net::RemoteRoom>& out) {
  const auto where = net::parse_host_port(address);
  if (!where) return 0;
  // With exceptions off, broken JSON gives a discarded value, which fails is_object() and counts
  // as no rooms and no players.
  const json entry = json::parse(text, nullptr, false);
  if (!entry.is_object() || !entry.contains("rooms") || !entry["rooms"].is_array()) return 0;
  // A missing, negative or fractional count reads as 0, and 5,000,000 reads as 1,000,000, so one
  // entry cannot swamp the sum over all nodes.
  const std::size_t players = entry.contains("players") && entry["players"].is_number_unsigned()
                                  ? std::min<std::size_t>(entry["players"].get<std::size_t>(), 1'000'000)
                                  : 0;
  for (const json& r : entry["rooms"]) {
    if (!r.is_object()) continue;
    net::RemoteRoom room;
    room.host = where->host;
    room.port = where->port;
    const std::string name = r.value("name", std::string());
    if (name.empty() || !fits(name, net::kMaxNameBytes)) continue;
    room.info.name = name;
    room.info.player_count = r.value("players", 0);
    room.info.max_players = r.value("max", 2);
    room.info.is_open = r.value("open", true);
    if (r.contains("properties") && r["properties"].is_object()) {
      for (const auto& [k, v] : r["properties"].items()) {
        if (!v.is_string() || room.info.custom_properties.size() >= net::kMaxProperties) continue;
        const std::string value = v.get<std::string>();
        if (fits(k, net::kMaxKeyBytes) && fits(value, net::kMaxValueBytes)) room.info.custom_properties[k] = value;
      }
    }
    // emplace keeps the first room under a name: when two nodes list the same one, the node read
    // earlier wins.
    out.emplace(name, std::move(room));
  }
  return players;
}

}  // namespace

RoomDirectory::RoomDirectory(DirectoryConfig config, Log log)
    : config_(std::move(config)),
      log_(std::move(log)),
      self_(config_.advertise.host + ":" + std::to_string(config_.advertise.port)),
      redis_(config_.redis, 1, std::chrono::milliseconds(1000)) {
  // The entry of an empty node, so that start() has valid JSON to write before the first
  // publish().
  published_ = to_json({}, 0).dump();
}

RoomDirectory::~RoomDirectory() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before the key is deleted; an exchange still under way could otherwise write it again
  // afterwards.
  if (thread_.joinable()) thread_.join();
  try {
    redis_.pipeline({{"DEL", config_.prefix + "node:" + self_}, {"SREM", config_.prefix + "nodes", self_}});
  } catch (const std::exception&) {
    // Its key expires on its own.
  }
}

void RoomDirectory::start() {
  // The first exchange before serving, so a wrong address shows at once;
  // later outages are logged and served through.
  exchange();
  // exchange() catches its own errors and leaves the text in error_, so this is how a failed first
  // exchange is noticed.
  if (const std::string e = health(); !e.empty()) throw redis::RedisError(e);
  thread_ = std::thread([this] { loop(); });
}

void RoomDirectory::publish(std::vector<RoomInfo> rooms, std::size_t players) {
  std::string entry = to_json(rooms, players).dump();
  std::lock_guard lock(mutex_);
  // Unchanged rooms cause no wake-up; the timed refresh in loop() keeps the key alive.
  if (entry == published_) return;
  published_ = std::move(entry);
  wake_.notify_all();  // a new room should reach the other lobbies soon
}

std::optional<std::map<std::string, net::RemoteRoom>> RoomDirectory::take_remote() {
  std::lock_guard lock(mutex_);
  auto out = std::move(remote_);
  // A moved-from optional still holds a value, so without the reset the next call would report a
  // change.
  remote_.reset();
  return out;
}

std::size_t RoomDirectory::remote_players() const {
  std::lock_guard lock(mutex_);
  return remote_players_;
}

std::string RoomDirectory::health() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void RoomDirectory::loop() {
  std::unique_lock lock(mutex_);
  std::string sent = published_;
  auto next = std::chrono::steady_clock::now();
  while (!stopping_) {
    wake_.wait_until(lock, next, [&] { return stopping_ || published_ != sent; });
    if (stopping_) break;
    // Copied before unlocking: a publish() during the exchange makes published_ differ from sent,
    // and the next wait ends at once. The unlock is needed because exchange() takes the same
    // non-recursive mutex.
    sent = published_;
    lock.unlock();
    exchange();
    lock.lock();
    next = std::chrono::steady_clock::now() + config_.interval;
  }
}

void RoomDirectory::exchange() {
  std::string entry;
  {
    std::lock_guard lock(mutex_);
    entry = published_;
  }
  const std::string nodes = config_.prefix + "nodes";
  try {
    // The node key expires but the set of addresses does not, so departed nodes are removed from
    // it below. Repeating SADD each round restores a node that was removed after a late refresh.
    redis_.pipeline({{"SET", config_.prefix + "node:" + self_, entry, "PX", std::to_string(config_.ttl.count())},
                     {"SADD", nodes, self_}});
    const auto members = redis_.run({"SMEMBERS", nodes});
    std::vector<std::string> others;
    redis::Command get{"MGET"};
    for (const auto& m : members.elements) {
      if (m.text == self_) continue;
      others.push_back(m.text);
      get.push_back(config_.prefix + "node:" + m.text);
    }
    std::map<std::string, net::RemoteRoom> rooms;
    std::size_t players = 0;
    // Redis rejects MGET without keys. Its values come back in key order, so element i belongs to
    // others[i].
    if (!others.empty()) {
      const auto values = redis_.run(get);
      std::vector<redis::Command> gone;
      for (std::size_t i = 0; i < others.size() && i < values.elements.size(); ++i) {
        // An expired key: that node is gone.
        if (values.elements[i].is_nil()) gone.push_back({"SREM", nodes, others[i]});
        else players += read_entry(others[i], values.elements[i].text, rooms);
      }
      if (!gone.empty()) redis_.pipeline(gone);
    }
    std::lock_guard lock(mutex_);
    // log_ runs with the mutex held, here and in the handler below, so it must not call health()
    // or another method that locks.
    if (!error_.empty()) log_(net::LogLevel::Info, "room directory reachable again");
    error_.clear();
    remote_players_ = players;
    if (rooms != last_remote_) {
      last_remote_ = rooms;
      remote_ = std::move(rooms);
    }
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    if (error_ != e.what()) log_(net::LogLevel::Error, std::string("room directory: ") + e.what());
    error_ = e.what();
    // Without the directory the other nodes' rooms cannot be vouched for.
    remote_players_ = 0;
    // An empty map, unlike no value, tells the taker to drop the rooms it had. Clearing
    // last_remote_ too makes the same rooms count as a change once Redis answers again.
    if (!last_remote_.empty()) {
      last_remote_.clear();
      remote_.emplace();
    }
  }
}

std::map<std::string, std::size_t> RoomDirectory::read_nodes(redis::Pool& redis, const std::string& prefix) {
  std::map<std::string, std::size_t> out;
  const auto members = redis.run({"SMEMBERS", prefix + "nodes"});
  for (const auto& m : members.elements) {
    const auto value = redis.run({"GET", prefix + "node:" + m.text});
    // An expired node is skipped but stays in the set, as this function only reads.
    if (value.is_nil()) continue;
    std::map<std::string, net::RemoteRoom> rooms;
    read_entry(m.text, value.text, rooms);
    out[m.text] = rooms.size();
  }
  return out;
}

}  // namespace kv::rooms
