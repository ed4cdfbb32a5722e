#pragma once
// The reference for the room service's speed: an ENet host that only forwards
// bytes. Peers are paired in the order they connect, and whatever one sends
// goes to its partner on the same channel, untouched. It serves from a thread
// of its own with the room server's loop (a 5 ms wait, then every event
// queued) and its socket buffers, and has as many peer slots as it is told.

#include <atomic>
#include <cstdint>
#include <thread>

#include <enet/enet.h>

namespace kv::bench {

class BareRelay {
 public:
  explicit BareRelay(std::size_t slots) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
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
  void serve() {
    ENetPeer* unpaired = nullptr;
    while (!stop_.load()) {
      ENetEvent e;
      int result = enet_host_service(host_, &e, 5);
      while (result > 0) {
        switch (e.type) {
          case ENET_EVENT_TYPE_CONNECT:
            if (unpaired) {
              unpaired->data = e.peer;
              e.peer->data = unpaired;
              unpaired = nullptr;
            } else {
              unpaired = e.peer;
            }
            break;
          case ENET_EVENT_TYPE_RECEIVE: {
            auto* partner = static_cast<ENetPeer*>(e.peer->data);
            if (!partner || enet_peer_send(partner, e.channelID, e.packet) != 0) {
              enet_packet_destroy(e.packet);
            }
            break;
          }
          case ENET_EVENT_TYPE_DISCONNECT:
            if (auto* partner = static_cast<ENetPeer*>(e.peer->data)) partner->data = nullptr;
            if (unpaired == e.peer) unpaired = nullptr;
            e.peer->data = nullptr;
            break;
          case ENET_EVENT_TYPE_NONE: break;
        }
        result = enet_host_check_events(host_, &e);
      }
    }
  }

  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kv::bench
