#pragma once
// Loses and reorders the datagrams an ENet host receives, through ENet's
// intercept hook, to test the protocol under bad networks. It works on the
// receiving side only: give both ends one to spoil both directions.

#include <cstdint>
#include <vector>

#include <enet/enet.h>

namespace kv::net {

class FaultInjector {
 public:
  struct Settings {
    double loss = 0.0;     // chance that a datagram is dropped
    double reorder = 0.0;  // chance that a datagram is held back and overtaken
    std::uint64_t seed = 1;
  };

  // Installs itself as host's intercept, in front of the one the host had,
  // which sees every datagram that gets through. Either may go first; a host
  // that outlives its injector passes every datagram through untouched.
  FaultInjector(ENetHost* host, Settings settings);
  ~FaultInjector();
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  std::uint64_t dropped() const { return dropped_; }
  std::uint64_t reordered() const { return reordered_; }

 private:
  static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent* event);
  int on_datagram(ENetHost* host);
  double next_unit();

  ENetHost* host_;
  ENetInterceptCallback previous_;
  Settings settings_;
  std::uint64_t state_;
  std::vector<enet_uint8> held_;
  ENetAddress held_from_{};
  bool holding_ = false;
  int overtaken_ = 0;
  // The datagram handed back to ENet must stay alive until the next call.
  std::vector<enet_uint8> released_;
  std::uint64_t dropped_ = 0;
  std::uint64_t reordered_ = 0;
};

}  // namespace kv::net
