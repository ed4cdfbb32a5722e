#pragma once
// The reference for the room service's speed: an ENet host that only forwards
// bytes. Peers are paired in the order they connect, or, for clients that
// connect all at once, by the first packet each sends (the same four bytes
// from both partners, not forwarded); whatever one sends then goes to its
// partner on the same channel, untouched. It serves from a thread of its own
// with the room server's loop (a 5 ms wait, then every event queued) and its
// socket buffers, and has as many peer slots as it is told.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unordered_map>

#include <enet/enet.h>

namespace kv::bench {

class BareRelay {
 public:
  enum class Pairing { ByConnectOrder, ByFirstPacket };

  explicit BareRelay(std::size_t slots, Pairing pairing = Pairing::ByConnectOrder,
                     std::uint16_t port = 0)
      : pairing_(pairing) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    host_ = enet_host_create(&address, slots, 2, 0, 0);
    if (!host_) return;
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~BareRelay() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (host_) enet_host_destroy(host_);
  }
  BareRelay(const BareRelay&) = delete;
  BareRelay& operator=(const BareRelay&) = delete;

  bool ok() const { return host_ != nullptr; }
  std::uint16_t port() const { return port_; }

 private:
  static void pair(ENetPeer* a, ENetPeer* b) {
    a->data = b;
    b->data = a;
  }

  void serve() {
    ENetPeer* unpaired = nullptr;
    std::unordered_map<std::uint32_t, ENetPeer*> waiting;  // by pairing code
    const ENetPeer kUnpaired{};  // data of a peer that has not sent its code yet
    while (!stop_.load()) {
      ENetEvent e;
      int result = enet_host_service(host_, &e, 5);
      while (result > 0) {
        switch (e.type) {
          case ENET_EVENT_TYPE_CONNECT:
            if (pairing_ == Pairing::ByFirstPacket) {
              e.peer->data = const_cast<ENetPeer*>(&kUnpaired);
            } else if (unpaired) {
              pair(unpaired, e.peer);
              unpaired = nullptr;
            } else {
              unpaired = e.peer;
            }
            break;
          case ENET_EVENT_TYPE_RECEIVE: {
            if (e.peer->data == &kUnpaired) {
              std::uint32_t code = 0;
              std::memcpy(&code, e.packet->data, std::min<std::size_t>(4, e.packet->dataLength));
              e.peer->data = nullptr;
              if (auto it = waiting.find(code); it != waiting.end()) {
                pair(it->second, e.peer);
                waiting.erase(it);
              } else {
                waiting[code] = e.peer;
              }
              enet_packet_destroy(e.packet);
              break;
            }
            auto* partner = static_cast<ENetPeer*>(e.peer->data);
            if (!partner || enet_peer_send(partner, e.channelID, e.packet) != 0) {
              enet_packet_destroy(e.packet);
            }
            break;
          }
          case ENET_EVENT_TYPE_DISCONNECT:
            if (auto* partner = static_cast<ENetPeer*>(e.peer->data); partner && partner != &kUnpaired) {
              partner->data = nullptr;
            }
            std::erase_if(waiting, [&](const auto& w) { return w.second == e.peer; });
            if (unpaired == e.peer) unpaired = nullptr;
            e.peer->data = nullptr;
            break;
          case ENET_EVENT_TYPE_NONE: break;
        }
        result = enet_host_check_events(host_, &e);
      }
    }
  }

  Pairing pairing_;
  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kv::bench
