#pragma once
// Loses, delays and reorders the datagrams an ENet host receives, through
// ENet's intercept hook, to test the protocol under bad networks. It works on
// the receiving side only: give both ends one to spoil both directions.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <enet/enet.h>

namespace kv::net {

class FaultInjector {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settings {
    double loss = 0.0;     // chance that a datagram is dropped
    double reorder = 0.0;  // chance that a datagram is held back and overtaken
    std::uint64_t seed = 1;
    // Each datagram that is not lost is held this long, give or take up to
    // `jitter` (evenly spread), and released in order of its due time.
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds jitter{0};
    // Where the delay reads the time; steady_clock when empty.
    std::function<Clock::time_point()> clock;
  };

  // "loss=0.05,delay=50": comma-separated KEY=VALUE items, each key at most
  // once: loss and reorder (chances, 0 to 1), delay and jitter (whole
  // milliseconds, 0 to 10000), seed (a whole number). Nothing else is taken;
  // on a bad text `error` says why.
  static std::optional<Settings> parse(std::string_view text, std::string& error);

  // Installs itself as host's intercept, in front of the one the host had,
  // which sees every datagram that gets through. Either may go first; a host
  // that outlives its injector passes every datagram through untouched.
  FaultInjector(ENetHost* host, Settings settings);
  ~FaultInjector();
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  std::uint64_t dropped() const { return dropped_; }
  std::uint64_t reordered() const { return reordered_; }
  std::uint64_t delayed() const { return delayed_; }

 private:
  struct Held {
    std::vector<enet_uint8> bytes;
    ENetAddress from{};
  };

  static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent* event);
  int on_datagram(ENetHost* host);
  int delay_stage(ENetHost* host);
  int reorder_stage(ENetHost* host);
  double next_unit();
  Clock::time_point now() const;
  bool delaying() const { return settings_.delay.count() > 0 || settings_.jitter.count() > 0; }
  void wake_loop();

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
  std::vector<enet_uint8> delayed_out_;
  std::uint64_t dropped_ = 0;
  std::uint64_t reordered_ = 0;
  std::uint64_t delayed_ = 0;

  // Delayed datagrams by due time. ENet only looks at a host when a datagram
  // arrives, so a waker thread sends a one-byte nudge from its own socket to
  // the host's as each one falls due; the nudge is swapped for the datagram.
  std::mutex delay_mutex_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, Held> line_;
  int nudges_in_flight_ = 0;
  ENetSocket waker_ = ENET_SOCKET_NULL;
  ENetAddress waker_address_{};
  ENetAddress host_address_{};
  std::atomic<bool> stopping_{false};
  std::thread waker_thread_;
};

}  // namespace kv::net
