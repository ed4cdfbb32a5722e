// Remote-call round trips through korvane-rooms on loopback, beside a raw ENet
// ping-pong between two hosts, in one run. The server and the echo host each
// serve from a thread of their own, as they would from a process of their own.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/enet_room_client.h"
#include "net/enet_support.h"
#include "rooms/room_server.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// A calls B, B answers at once: two passes through the server each way.
void BM_RemoteCallToTheOtherAndBack(benchmark::State& state) {
  kv::net::EnetLibrary library;
  Room room;
  std::vector<double> us;
  std::int32_t i = 0;
  for (auto _ : state) {
    const kv::RpcArg arg = ++i;
    const int before = room.ear_a.calls;
    const auto sent = Clock::now();
    room.a.remote_call(room.view, "Shoot_Other", kv::RpcTarget::Others, {&arg, 1});
    while (room.ear_b.calls == before) room.b.poll();
    room.b.remote_call(room.view, "Shoot_Other", kv::RpcTarget::Others, room.ear_b.last.args);
    while (room.ear_a.calls == before) room.a.poll();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  report(state, us);
}
BENCHMARK(BM_RemoteCallToTheOtherAndBack)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
