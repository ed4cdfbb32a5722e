#include "rooms/room_server.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kv::rooms {
namespace {

constexpr int kSocketBuffer = 4 * 1024 * 1024;
// Connections beyond the player limit still get through ENet, so that the
// authority can tell them the server is full instead of leaving them hanging.
constexpr std::size_t kSparePeers = 64;
// A refused peer that does not complete its goodbye is cut off after this.
constexpr auto kCloseGrace = std::chrono::seconds(2);
constexpr int kEventsPerBatch = 4096;
// Handshakes and goodbyes beyond the per-address limit that ENet itself lets
// through, so that the ones over the limit hear why; past these, one address
// gets no slot at all, not even for a handshake it never completes.
constexpr std::size_t kRefusalsPerAddress = 16;
// ENet walks every peer slot of a host each time it sends, free or not, so the
// host shows ENet only the slots up to the highest one in use and this many
// free ones above it; it takes the lowest free slot for a new connection.
constexpr std::size_t kFreeSlotsShown = 128;
constexpr auto kSlotFitInterval = std::chrono::milliseconds(100);

// The slots each server's host was made with, for its intercept.
std::mutex g_capacities_mutex;
std::unordered_map<const ENetHost*, std::size_t> g_capacities;

std::uint32_t id_of(const ENetPeer* peer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

const char* to_string(net::LogLevel level) {
  switch (level) {
    case net::LogLevel::Error: return "error";
    case net::LogLevel::Warn: return "warn";
    case net::LogLevel::Info: return "info";
    case net::LogLevel::Debug: return "debug";
  }
  return "?";
}

class RoomServer::Output final : public net::AuthorityOutput {
 public:
  void send(net::PeerId id, net::Channel channel, std::span<const std::uint8_t> bytes) override {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    const enet_uint32 flags =
        channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) {
      enet_packet_destroy(packet);
    }
  }
  void close(net::PeerId id, DisconnectCause cause) override {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    ENetPeer* peer = it->second;
    peer->data = nullptr;
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(cause));
    closing.push_back({peer, net::Clock::now() + kCloseGrace});
    forget(it);
  }

  // Returns how many connections the peer's address holds with it.
  std::size_t add(net::PeerId id, ENetPeer* peer) {
    peers[id] = peer;
    return ++per_address[peer->address.host];
  }
  void remove(net::PeerId id) {
    if (auto it = peers.find(id); it != peers.end()) forget(it);
  }

  struct Closing {
    ENetPeer* peer;
    net::Clock::time_point deadline;
  };
  std::unordered_map<net::PeerId, ENetPeer*> peers;
  std::vector<Closing> closing;

 private:
  void forget(std::unordered_map<net::PeerId, ENetPeer*>::iterator it) {
    auto count = per_address.find(it->second->address.host);
    if (count != per_address.end() && --count->second == 0) per_address.erase(count);
    peers.erase(it);
  }
  std::unordered_map<enet_uint32, std::size_t> per_address;
};

RoomServer::RoomServer(ServerConfig config) : config_(std::move(config)) {}

RoomServer::~RoomServer() { close_host(); }

void RoomServer::log(net::LogLevel level, const std::string& line) const {
  if (level > config_.log_level) return;
  std::fprintf(stderr, "korvane-rooms %s: %s\n", to_string(level), line.c_str());
}

bool RoomServer::start() {
  if (!library_.ok()) {
    error_ = "cannot initialise ENet";
    return false;
  }
  ENetAddress address{};
  if (!net::resolve(config_.listen, address)) {
    error_ = "cannot resolve " + config_.listen.host;
    return false;
  }
  slot_capacity_ = config_.authority.max_players + kSparePeers;
  host_ = enet_host_create(&address, slot_capacity_, net::kChannelCount, 0, 0);
  if (!host_) {
    error_ = "cannot listen on " + config_.listen.host + ":" + std::to_string(config_.listen.port);
    return false;
  }
  host_->peerCount = std::min(slot_capacity_, kFreeSlotsShown);
  {
    std::lock_guard lock(g_capacities_mutex);
    g_capacities[host_] = slot_capacity_;
  }
  host_->intercept = &RoomServer::on_datagram;
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
  // Room lists are the largest messages the server sends; nothing a client
  // sends may come near this, and the authority refuses anything over 4 KiB.
  host_->maximumPacketSize = net::kMaxServerPacket;
  // What one peer may have buffered before delivery; a client's packets are
  // small, so this only bounds what a hostile one can make the server hold.
  host_->maximumWaitingData = 256 * 1024;
  host_->duplicatePeers = std::min<std::size_t>(config_.max_peers_per_address + kRefusalsPerAddress,
                                                ENET_PROTOCOL_MAXIMUM_PEER_ID);

  output_ = std::make_unique<Output>();
  authority_ = std::make_unique<net::RoomAuthority>(
      config_.authority, *output_,
      [this](net::LogLevel level, const std::string& line) { log(level, line); });
  if (config_.directory) {
    DirectoryConfig d = *config_.directory;
    if (d.advertise.port == 0) d.advertise.port = port();
    try {
      directory_ = std::make_unique<RoomDirectory>(
          d, [this](net::LogLevel level, const std::string& line) { log(level, line); });
      directory_->start();
    } catch (const std::exception& e) {
      directory_.reset();
      error_ = std::string("room directory: ") + e.what();
      close_host();
      return false;
    }
    log(net::LogLevel::Info, "in the room directory at " + d.redis.describe() + " as " + d.advertise.host + ":" +
                                 std::to_string(d.advertise.port));
  }
  log(net::LogLevel::Info,
      "listening on " + config_.listen.host + ":" + std::to_string(port()) + " (protocol " +
          std::to_string(net::kProtocolVersion) + ", max rooms " +
          std::to_string(config_.authority.max_rooms) + ", max peers " +
          std::to_string(config_.authority.max_players) + ", max peers per address " +
          std::to_string(config_.max_peers_per_address) + ")");
  return true;
}

std::uint16_t RoomServer::port() const {
  if (!host_) return 0;
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) return host_->address.port;
  return bound.port;
}

void RoomServer::service(std::uint32_t timeout_ms) {
  ENetEvent event;
  int result = enet_host_service(host_, &event, timeout_ms);
  for (int handled = 0; result > 0 && handled < kEventsPerBatch; ++handled) {
    const auto now = net::Clock::now();
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const std::uint32_t id = next_peer_id_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        const auto timeout = static_cast<enet_uint32>(config_.peer_timeout.count());
        enet_peer_timeout(event.peer, 0, timeout, timeout);
        const std::size_t from_address = output_->add(id, event.peer);
        authority_->connected(id, net::to_string(event.peer->address), now);
        if (from_address > config_.max_peers_per_address) {
          authority_->refuse_peer(id, DisconnectCause::TooManyFromAddress,
                                  std::to_string(config_.max_peers_per_address) +
                                      " connections from this address already");
        }
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const std::uint32_t id = id_of(event.peer);
        if (id != 0) {
          authority_->received(id, static_cast<net::Channel>(event.channelID),
                               {event.packet->data, event.packet->dataLength}, now);
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const std::uint32_t id = id_of(event.peer);
        if (id != 0) {
          output_->remove(id);
          const auto cause = event.data == 0 || event.data > kLastDisconnectCause
                                 ? DisconnectCause::Timeout
                                 : static_cast<DisconnectCause>(event.data);
          authority_->disconnected(id, cause);
          event.peer->data = nullptr;
        }
        std::erase_if(output_->closing, [&](const Output::Closing& c) { return c.peer == event.peer; });
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
    // NOTE: a service call walks every peer slot, a check only the queue of
    // what was received; the next service call receives more.
    result = enet_host_check_events(host_, &event);
  }
  const auto now = net::Clock::now();
  fit_slots(now);
  sync_directory(now);
  authority_->tick(now);
  std::erase_if(output_->closing, [&](const Output::Closing& c) {
    if (now < c.deadline) return false;
    enet_peer_reset(c.peer);
    return true;
  });
  // No flush here: the next service call sends what is queued before it waits.
}

void RoomServer::run() {
  while (!stop_requested_.load()) service(5);
  const std::size_t rooms = authority_->room_count();
  const std::size_t players = authority_->players_online();
  authority_->shutdown();
  directory_.reset();  // out of the other nodes' lobbies at once
  enet_host_flush(host_);
  // Give the goodbyes a moment to be acknowledged.
  const auto until = net::Clock::now() + std::chrono::milliseconds(300);
  ENetEvent event;
  while (net::Clock::now() < until && !output_->closing.empty()) {
    if (enet_host_service(host_, &event, 10) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        std::erase_if(output_->closing, [&](const Output::Closing& c) { return c.peer == event.peer; });
      }
    }
  }
  log(net::LogLevel::Info, "stopped (" + std::to_string(rooms) + " rooms and " +
                               std::to_string(players) + " players at shutdown)");
}

void RoomServer::sync_directory(net::Clock::time_point now) {
  constexpr auto kInterval = std::chrono::milliseconds(100);
  if (!directory_ || now - directory_synced_at_ < kInterval) return;
  directory_synced_at_ = now;
  directory_->publish(authority_->listed_rooms(), authority_->players_online());
  if (auto remote = directory_->take_remote()) authority_->set_remote_rooms(std::move(*remote));
  authority_->set_remote_players(directory_->remote_players());
}

void RoomServer::fit_slots(net::Clock::time_point now) {
  if (now - slots_fitted_at_ < kSlotFitInterval) return;
  slots_fitted_at_ = now;
  std::size_t in_use = host_->peerCount;
  while (in_use > 0 && host_->peers[in_use - 1].state == ENET_PEER_STATE_DISCONNECTED) --in_use;
  // Never below a slot in use: ENet ignores datagrams for slots past the count.
  host_->peerCount = std::min(slot_capacity_, in_use + kFreeSlotsShown);
}

int ENET_CALLBACK RoomServer::on_datagram(ENetHost* host, ENetEvent*) {
  // ENet gives a new connection the lowest free slot it is shown, so while the
  // top one is free, there is one. Looked at before ENet reads each datagram,
  // so that a burst of connections finds room without waiting for a retry.
  if (host->peers[host->peerCount - 1].state == ENET_PEER_STATE_DISCONNECTED) return 0;
  std::lock_guard lock(g_capacities_mutex);
  if (auto it = g_capacities.find(host); it != g_capacities.end()) {
    host->peerCount = std::min(it->second, host->peerCount + kFreeSlotsShown);
  }
  return 0;
}

void RoomServer::close_host() {
  if (host_) {
    {
      std::lock_guard lock(g_capacities_mutex);
      g_capacities.erase(host_);
    }
    host_->peerCount = slot_capacity_;  // every slot is released with the host
    enet_host_destroy(host_);
    host_ = nullptr;
  }
}

}  // namespace kv::rooms
