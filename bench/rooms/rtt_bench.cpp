// Remote-call round trips through korvane-rooms on loopback, beside a raw ENet
// ping-pong between two hosts and a relay that only forwards bytes, in one
// run. The servers, the echo host and the relay each serve from a thread of
// their own, as they would from a process of their own.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bare_relay.h"
#include "engine/enet_room_client.h"
#include "net/enet_support.h"
#include "net/protocol.h"
#include "rooms/room_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUp = std::chrono::seconds(10);

void report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Sends back every reliable packet it receives.
class Echo {
 public:
  Echo() {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    host_ = enet_host_create(&address, 4, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port = bound.port;
    thread_ = std::thread([this] {
      ENetEvent e;
      while (!stop_.load()) {
        // The same wait the room server uses between batches.
        if (enet_host_service(host_, &e, 5) <= 0) continue;
        do {
          if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_peer_send(e.peer, e.channelID, e.packet);  // the packet goes back as it came
            enet_host_flush(host_);
          }
        } while (enet_host_service(host_, &e, 0) > 0);
      }
    });
  }
  ~Echo() {
    stop_.store(true);
    thread_.join();
    enet_host_destroy(host_);
  }
  std::uint16_t port = 0;

 private:
  ENetHost* host_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_RawEnetPingPong(benchmark::State& state) {
  kv::net::EnetLibrary library;
  Echo echo;
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = echo.port;
  ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
  ENetEvent e;
  while (enet_host_service(host, &e, 100) >= 0 && e.type != ENET_EVENT_TYPE_CONNECT) {
  }
  std::vector<double> us;
  const std::uint8_t payload[24] = {1};
  for (auto _ : state) {
    const auto sent = Clock::now();
    enet_peer_send(peer, 0, enet_packet_create(payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
    bool back = false;
    while (!back) {
      while (enet_host_service(host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(e.packet);
          back = true;
        }
      }
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  report(state, us);
  enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(host);
}
BENCHMARK(BM_RawEnetPingPong)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct Ear final : kv::RoomListener {
  bool connected = false, joined = false;
  int calls = 0;
  kv::RemoteCall last;
  void on_connected() override { connected = true; }
  void on_joined_room() override { joined = true; }
  void on_remote_call(const kv::RemoteCall& call) override {
    ++calls;
    last = call;
  }
};

// Two clients in one room of a server in a thread.
struct Room {
  Room() {
    kv::rooms::ServerConfig config;
    config.listen = {"127.0.0.1", 0};
    config.log_level = kv::net::LogLevel::Error;
    config.authority.message_rate = 1e6;
    config.authority.message_burst = 1e6;
    config.max_peers_per_address = config.authority.max_players;
    server = std::make_unique<kv::rooms::RoomServer>(config);
    server->start();
    thread = std::thread([this] { server->run(); });
    kv::RoomClientSettings s;
    s.port = server->port();
    a.set_listener(&ear_a);
    b.set_listener(&ear_b);
    a.connect("a", s);
    b.connect("b", s);
    until([&] { return ear_a.connected && ear_b.connected; });
    a.create_room("bench", {});
    until([&] { return ear_a.joined; });
    b.join_room("bench");
    until([&] { return ear_b.joined; });
    view = a.instantiate("PlayerManager", {}, {1, 0, 0, 0});
  }
  ~Room() {
    server->request_stop();
    thread.join();
  }
  template <class F> void until(F done) {
    while (!done()) {
      a.poll();
      b.poll();
    }
  }
  std::unique_ptr<kv::rooms::RoomServer> server;
  std::thread thread;
  kv::EnetRoomClient a, b;
  Ear ear_a, ear_b;
  kv::ViewId view = 0;
};

// Players who are connected and say nothing more than hello, so that a
// server carries them as it carries the players of other rooms. They connect
// from a thread of their own, a few at a time, as players arrive.
class IdlePlayers {
 public:
  IdlePlayers(std::uint16_t port, int count) : count_(count) {
    if (count == 0) return;
    host_ = enet_host_create(nullptr, static_cast<std::size_t>(count), 2, 0, 0);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
    thread_ = std::thread([this, port] {
      ENetAddress address{};
      enet_address_set_host(&address, "127.0.0.1");
      address.port = port;
      const auto hello = kv::net::encode(kv::net::Hello{kv::net::kProtocolVersion, "idle"});
      int asked = 0;
      ENetEvent e;
      while (!stop_.load()) {
        for (int i = 0; i < 50 && asked < count_; ++i, ++asked) {
          enet_host_connect(host_, &address, 2, 0);
        }
        while (enet_host_service(host_, &e, asked < count_ ? 2 : 5) > 0) {
          if (e.type == ENET_EVENT_TYPE_CONNECT) {
            ++connected_;
            enet_peer_send(e.peer, 0,
                           enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
          }
          if (e.type == ENET_EVENT_TYPE_DISCONNECT) --connected_;
          if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
      }
    });
  }
  ~IdlePlayers() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (host_) enet_host_destroy(host_);
  }
  bool all_connected() const { return connected_.load() == count_; }

 private:
  ENetHost* host_ = nullptr;
  const int count_;
  std::atomic<int> connected_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One raw ENet client of the bare relay.
struct RawClient {
  explicit RawClient(std::uint16_t port) {
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, 2, 0);
    ENetEvent e;
    while (enet_host_service(host, &e, 100) >= 0 && e.type != ENET_EVENT_TYPE_CONNECT) {
    }
    // The acknowledgement completes the relay's side, so that it pairs the
    // clients in the order they were made.
    enet_host_flush(host);
  }
  ~RawClient() {
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
  }
  // Sends as the room client does: at once, flushed.
  void send(const std::vector<std::uint8_t>& bytes) {
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  }
  // Answers the relay's pings while nothing is measured.
  void keep_alive() {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
  }
  // Polls as the room client does, until a packet is in; empty when none
  // came within ten seconds of sent.
  std::vector<std::uint8_t> receive(Clock::time_point sent) {
    std::vector<std::uint8_t> got;
    ENetEvent e;
    while (got.empty() && Clock::now() - sent < kGiveUp) {
      while (enet_host_service(host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          got.assign(e.packet->data, e.packet->data + e.packet->dataLength);
          enet_packet_destroy(e.packet);
        }
      }
    }
    return got;
  }
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A calls B, B answers at once: two passes through korvane-rooms each way,
// the round trip the probe reports. Beside it, in turns, the same round trip
// of the same bytes through a relay that only forwards them, with as many
// slots as it has players and the same number of idle players connected to
// each. The server runs as an operator would start it: --max-peers 4000.
void BM_RoomCallBesideBareRelay(benchmark::State& state) {
  kv::net::EnetLibrary library;
  const int idle = static_cast<int>(state.range(0));
  Room room;
  kv::bench::BareRelay relay(static_cast<std::size_t>(idle) + 2);
  RawClient a(relay.port());
  RawClient b(relay.port());
  IdlePlayers idle_ours(room.server->port(), idle);
  IdlePlayers idle_bare(relay.port(), idle);
  // The players of the measured rooms keep their links alive meanwhile.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!(idle_ours.all_connected() && idle_bare.all_connected()) && Clock::now() < deadline) {
    room.a.poll();
    room.b.poll();
    a.keep_alive();
    b.keep_alive();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!idle_ours.all_connected() || !idle_bare.all_connected()) {
    state.SkipWithError("idle players did not all connect");
    return;
  }
  // The bytes of the call the room client sends.
  const auto call = kv::net::encode(
      kv::net::CallRequest{room.view, kv::RpcTarget::Others, 0, "Shoot_Other", {std::int32_t{1}}});

  std::vector<double> ours, bare;
  std::int32_t i = 0;
  // A round trip that has not come back in ten seconds is reported, not waited for.
  auto late = [](Clock::time_point sent) { return Clock::now() - sent > kGiveUp; };
  for (auto _ : state) {
    const kv::RpcArg arg = ++i;
    const int before = room.ear_a.calls;
    auto sent = Clock::now();
    room.a.remote_call(room.view, "Shoot_Other", kv::RpcTarget::Others, {&arg, 1});
    while (room.ear_b.calls == before && !late(sent)) room.b.poll();
    room.b.remote_call(room.view, "Shoot_Other", kv::RpcTarget::Others, room.ear_b.last.args);
    while (room.ear_a.calls == before && !late(sent)) room.a.poll();
    if (room.ear_a.calls == before) {
      state.SkipWithError(("call " + std::to_string(i) + " through korvane-rooms did not come back: A heard " +
                           std::to_string(room.ear_a.calls) + ", B heard " + std::to_string(room.ear_b.calls))
                              .c_str());
      break;
    }
    ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());

    sent = Clock::now();
    a.send(call);
    std::vector<std::uint8_t> there = b.receive(sent);
    if (!there.empty()) b.send(there);
    if (there.empty() || a.receive(sent).empty()) {
      state.SkipWithError(("round trip " + std::to_string(i) + " through the bare relay did not come back").c_str());
      break;
    }
    bare.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  if (ours.empty() || bare.empty()) return;
  const double ours50 = percentile(ours, 0.5), ours99 = percentile(ours, 0.99);
  const double bare50 = percentile(bare, 0.5), bare99 = percentile(bare, 0.99);
  state.counters["ours_p50_us"] = ours50;
  state.counters["bare_p50_us"] = bare50;
  state.counters["ratio_p50"] = ours50 / bare50;
  state.counters["ours_p99_us"] = ours99;
  state.counters["bare_p99_us"] = bare99;
  state.counters["ratio_p99"] = ours99 / bare99;
}
BENCHMARK(BM_RoomCallBesideBareRelay)
    ->ArgName("idle_players")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A calls All and waits for its own copy: one pass through the server each
// way, the same path as the raw ping-pong.
void BM_RemoteCallToAllEcho(benchmark::State& state) {
  kv::net::EnetLibrary library;
  Room room;
  std::vector<double> us;
  std::int32_t i = 0;
  for (auto _ : state) {
    const kv::RpcArg arg = ++i;
    const int before = room.ear_a.calls;
    const auto sent = Clock::now();
    room.a.remote_call(room.view, "Shoot_Other", kv::RpcTarget::All, {&arg, 1});
    while (room.ear_a.calls == before) room.a.poll();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    room.b.poll();
  }
  report(state, us);
}
BENCHMARK(BM_RemoteCallToAllEcho)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
