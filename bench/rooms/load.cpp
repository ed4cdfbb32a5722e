// Load on one korvane-rooms process: N two-player rooms in which every player
// sends 20 transforms and 5 remote calls per second, as in an online match.
// For each N it reports the server's CPU use (the server is single-threaded,
// so 100 % is one core), the share of transforms lost, and the delivery time
// of remote calls. The clients are real room clients spread over threads.
//
//   bench_rooms_load [--rooms 100,500,1000] [--seconds 10] [--threads 4]
//                    [--bare] [--server-nice N] [--server-binary PATH]

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <CLI/CLI.hpp>
#include <enet/enet.h>
#include <nlohmann/json.hpp>

#include "bare_relay.h"
#include "engine/enet_room_client.h"
#include "net/protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTransformInterval = 50ms;  // 20 per second
constexpr auto kCallInterval = 200ms;      // 5 per second
constexpr auto kSweepInterval = 10ms;      // every client polled at least this often
// Raw clients never instantiate a ship, so they all put this id in their packets.
constexpr kv::ViewId kFirstShip = kv::kFirstPlayerViewId + 1;

// Turns the client's callbacks into flags for the driving thread. There is no lock, so callbacks
// have to arrive on the thread that reads them. No flag is ever cleared: connected stays true
// after a later disconnect, and failed has to be read beside it.
struct Ear final : kv::RoomListener {
  bool connected = false, joined = false, failed = false;
  std::vector<std::pair<std::int32_t, Clock::time_point>> calls;
  void on_connected() override { connected = true; }
  void on_disconnected(kv::DisconnectCause, const std::string&) override { failed = true; }
  void on_joined_room() override { joined = true; }
  void on_create_room_failed(int, const std::string&) override { failed = true; }
  void on_join_room_failed(int, const std::string&) override { failed = true; }
  // The first argument must be the int32 sequence number that drive sends, as std::get throws on
  // another type. The time is taken when the call is handed over, so it includes the wait for the
  // receiver's next poll.
  void on_remote_call(const kv::RemoteCall& c) override {
    calls.emplace_back(std::get<std::int32_t>(c.args[0]), Clock::now());
  }
};

// One player. The client holds the address of its ear, so seats live behind unique_ptr and stay
// put while the vector grows.
struct Seat {
  kv::EnetRoomClient client;
  Ear ear;
  kv::ViewId ship = 0;
  // The index is the sequence number carried by the call, and the partner's arrivals are matched
  // by it.
  std::vector<Clock::time_point> sent_calls;
  Clock::time_point next_transform, next_call;
  float x = 0.0f;
};

// The counts of one driving thread. Each thread fills its own and run adds them up after the join,
// so they need no lock.
struct Figures {
  std::uint64_t transforms_sent = 0, transforms_received = 0;
  std::uint64_t calls_sent = 0, calls_received = 0;
  std::vector<double> call_ms;
  bool setup_failed = false;
  int rooms_playing = 0;
};

// The players of some rooms, driven by one thread.
// Set-up first; the measured window opens when every thread is ready.
struct Window {
  // Raised by each thread when its set-up has ended, well or badly, so run does not wait forever
  // for a failed room.
  std::atomic<int> ready{0};
  // Storing true publishes start and end: a thread that loads true also sees both times.
  std::atomic<bool> open{false};
  Clock::time_point start, end;  // written before open is set
};

// Takes rooms first_room to first_room + rooms - 1 through connecting, creating, joining, timed
// sending, draining and counting. Seats 2r and 2r + 1 are host and guest of room first_room + r,
// and every later step relies on that order.
void drive(int first_room, int rooms, kv::RoomClientSettings settings, Window& window,
           Figures& out) {
  std::vector<std::unique_ptr<Seat>> seats;
  // Polls every client until done holds or the limit passes. The callers go on after a timeout as
  // well, and rooms that did not make it are left out of playing.
  auto poll_until = [&](auto done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
      for (auto& s : seats) s->client.poll();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  };
  // A failed seat counts as settled, so one lost player does not hold up the others for the whole
  // minute. pred is captured by copy because the returned lambda outlives this call's parameter.
  auto settled = [&](auto pred) {
    return [&, pred] {
      return std::all_of(seats.begin(), seats.end(), [&](auto& s) { return s->ear.failed || pred(*s); });
    };
  };
  // A few connections at a time, as players arrive, not thousands in one instant.
  for (int i = 0; i < 2 * rooms; ++i) {
    auto s = std::make_unique<Seat>();
    s->client.set_listener(&s->ear);
    // Names stay distinct across threads: a thread whose first_room is 25 starts at load50.
    s->client.connect("load" + std::to_string(2 * first_room + i), settings);
    seats.push_back(std::move(s));
    // ENet works only when it is serviced, so the clients already connecting are polled while the
    // rest are still being made.
    if (i % 20 == 19) {
      for (auto& seat : seats) seat->client.poll();
      std::this_thread::sleep_for(2ms);
    }
  }
  poll_until(settled([](Seat& s) { return s.ear.connected; }), 60s);
  // A room needs both of its players, so none is created for a pair with a missing connection.
  for (int r = 0; r < rooms; ++r) {
    if (seats[2 * r]->ear.connected && seats[2 * r + 1]->ear.connected) {
      seats[2 * r]->client.create_room("load-" + std::to_string(first_room + r), {});
    }
  }
  // Guests join by name, so the hosts have to be in their rooms first. A host that failed or never
  // connected is passed over, or it would hold the wait to its limit.
  poll_until([&] {
    for (int r = 0; r < rooms; ++r) {
      const Seat& host = *seats[2 * r];
      if (host.ear.connected && !host.ear.failed && !host.ear.joined) return false;
    }
    return true;
  }, 60s);
  for (int r = 0; r < rooms; ++r) {
    if (seats[2 * r]->ear.joined) {
      seats[2 * r + 1]->client.join_room("load-" + std::to_string(first_room + r));
    }
  }
  poll_until([&] {
    for (int r = 0; r < rooms; ++r) {
      const Seat& guest = *seats[2 * r + 1];
      if (seats[2 * r]->ear.joined && !guest.ear.failed && !guest.ear.joined) return false;
    }
    return true;
  }, 60s);
  std::vector<std::size_t> playing;  // seats of rooms where both players made it
  for (int r = 0; r < rooms; ++r) {
    if (seats[2 * r]->ear.joined && seats[2 * r + 1]->ear.joined) {
      playing.push_back(2 * static_cast<std::size_t>(r));
      playing.push_back(2 * static_cast<std::size_t>(r) + 1);
    }
  }
  out.rooms_playing = static_cast<int>(playing.size() / 2);
  for (std::size_t i : playing) {
    // The id returned here is the one that the transforms and calls below are sent for.
    seats[i]->ship = seats[i]->client.instantiate("Player Red Online", {}, {1, 0, 0, 0});
  }
  const bool ok = static_cast<int>(playing.size()) == 2 * rooms;
  out.setup_failed = !ok;
  ++window.ready;
  // Other threads may still be setting up, and a connection left unserviced meanwhile could time
  // out.
  while (!window.open.load()) {
    for (auto& s : seats) s->client.poll();
    std::this_thread::sleep_for(1ms);
  }
  const auto start = window.start;
  const auto end = window.end;
  for (std::size_t i : playing) {
    // Spread the players over the intervals, as real matches are.
    const auto offset = std::chrono::microseconds(static_cast<long>(i * 7919 % 50000));
    // The offset scatters the seats over 50 ms: seat 1 begins 7.919 ms after start and seat 7, at
    // 55,433 modulo 50,000 microseconds, 5.433 ms after it. Four times the offset spreads the
    // calls over their whole 200 ms interval.
    seats[i]->next_transform = start + offset;
    seats[i]->next_call = start + offset * 4;
  }
  // A client is polled when its socket has something, and every one now and
  // then for ENet's own upkeep, so that the load costs the clients little
  // besides what they send and receive and the server gets its core.
  const int poller = ::epoll_create1(0);
  for (std::size_t i : playing) {
    ::epoll_event ev{};
    ev.events = EPOLLIN;
    // The seat's index comes back with the event, so a wake-up leads straight to its client.
    ev.data.u64 = i;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, seats[i]->client.native_host()->socket, &ev);
  }
  // One wait reports at most 256 sockets. The registration is level-triggered, so a socket left
  // out stays ready for a later wait.
  std::vector<::epoll_event> ready(256);
  auto swept_at = Clock::now();
  while (Clock::now() < end) {
    const auto now = Clock::now();
    for (std::size_t i : playing) {
      Seat* s = seats[i].get();
      if (now >= s->next_transform) {
        s->x += 1.0f;
        s->client.set_transform(s->ship, {s->x, -650.0f, 0.0f}, {1, 0, 0, 0});
        // The due time moves on by the interval and not from now, so a late pass is made up by the
        // following ones and the average rate holds.
        s->next_transform += kTransformInterval;
      }
      if (now >= s->next_call) {
        // The size before the push is the sequence number: the first call carries 0 and its time
        // lands in sent_calls[0].
        const kv::RpcArg arg = static_cast<std::int32_t>(s->sent_calls.size());
        // The clock is read again because now was taken before the whole pass, and its age would
        // be added to the delivery time.
        s->sent_calls.push_back(Clock::now());
        s->client.remote_call(s->ship, "Shoot_Other", kv::RpcTarget::Others, {&arg, 1});
        s->next_call += kCallInterval;
      }
    }
    // The 1 ms limit brings the loop back for sends that fall due while no socket has anything.
    const int n = ::epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), 1);
    for (int k = 0; k < n; ++k) seats[ready[static_cast<std::size_t>(k)].data.u64]->client.poll();
    if (Clock::now() - swept_at >= kSweepInterval) {
      swept_at = Clock::now();
      for (std::size_t i : playing) seats[i]->client.poll();
    }
  }
  ::close(poller);
  // Let what is under way arrive before counting.
  const auto drain = Clock::now() + 500ms;
  while (Clock::now() < drain) {
    for (auto& s : seats) s->client.poll();
    std::this_thread::sleep_for(1ms);
  }
  for (std::size_t i : playing) {
    Seat& s = *seats[i];
    // Partners differ in the lowest bit of the index: seat 6 goes with 7, and 7 with 6.
    const Seat& partner = *seats[i ^ 1];
    out.transforms_sent += s.client.counters().transforms_sent;
    out.transforms_received += s.client.counters().transforms_received;
    out.calls_sent += s.sent_calls.size();
    out.calls_received += s.ear.calls.size();
    // Delivery time is the arrival less the partner's entry for that number. Both times come from
    // one steady clock in one process, so they can be subtracted directly.
    for (const auto& [seq, when] : s.ear.calls) {
      out.call_ms.push_back(std::chrono::duration<double, std::milli>(
                                when - partner.sent_calls[static_cast<std::size_t>(seq)])
                                .count());
    }
  }
}

// The same players against the bare relay: raw ENet clients that send the
// bytes the room client sends (a transform unreliably, a call reliably, each
// flushed at once) to a partner that the relay found by their room number.
struct RawSeat {
  // Owned by the seat and freed in the destructor. The peer is part of the host and goes with it.
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  // The bytes of this number are the pairing code, so both partners have to hold the same value.
  std::uint32_t room = 0;
  bool connected = false;
  std::uint32_t sequence = 0;
  std::uint64_t transforms_sent = 0, transforms_received = 0;
  std::vector<Clock::time_point> sent_calls;
  std::vector<std::pair<std::int32_t, Clock::time_point>> calls;
  Clock::time_point next_transform, next_call;
  float x = 0.0f;

  ~RawSeat() {
    if (host) enet_host_destroy(host);
  }
  // Reliable bytes take channel 0 and the others channel 1, and poll tells calls from transforms
  // by the channel. ENet copies the bytes into the packet, so a temporary will do.
  void send(const std::vector<std::uint8_t>& bytes, bool reliable) {
    enet_peer_send(peer, reliable ? 0 : 1,
                   enet_packet_create(bytes.data(), bytes.size(),
                                      reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED));
    // Unflushed, the packet would wait for the next enet_host_service, and the wait would be
    // counted in the delivery time.
    enet_host_flush(host);
  }
  void poll() {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        connected = true;
        // The relay takes a peer's first packet as its pairing code and does not forward it, so
        // the code goes out as soon as the connection stands.
        const auto* code = reinterpret_cast<const std::uint8_t*>(&room);
        send({code, code + sizeof room}, true);
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        // A transform is only counted, while a call has to be decoded for its sequence number.
        if (e.channelID == 1) {
          ++transforms_received;
        } else {
          auto r = kv::net::decode({e.packet->data, e.packet->dataLength}, kv::net::kMaxServerPacket);
          // The relay forwards bytes untouched, so what arrives is the CallRequest that the
          // partner encoded.
          if (auto* c = r.message ? std::get_if<kv::net::CallRequest>(&*r.message) : nullptr) {
            calls.emplace_back(std::get<std::int32_t>(c->args.at(0)), Clock::now());
          }
        }
        // A received packet belongs to the receiver, on either channel, and would leak if it were
        // not destroyed here.
        enet_packet_destroy(e.packet);
      }
    }
  }
};

// The counterpart of drive for the relay, with the same intervals, window and drain, so that the
// two CPU figures can be set side by side. There are no rooms to create or join: connecting and
// sending the code is the whole set-up.
void drive_bare(int first_room, int rooms, std::uint16_t port, Window& window, Figures& out) {
  std::vector<std::unique_ptr<RawSeat>> seats;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  for (int i = 0; i < 2 * rooms; ++i) {
    auto s = std::make_unique<RawSeat>();
    // Seats 0 and 1 share first_room, seats 2 and 3 share first_room + 1, and so on, which agrees
    // with the i ^ 1 used in counting.
    s->room = static_cast<std::uint32_t>(first_room + i / 2);
    // Each seat has a host of its own, and so a socket of its own, with one peer and two channels.
    s->host = enet_host_create(nullptr, 1, 2, 0, 0);
    s->peer = enet_host_connect(s->host, &address, 2, 0);
    seats.push_back(std::move(s));
    if (i % 20 == 19) {
      for (auto& seat : seats) seat->poll();
      std::this_thread::sleep_for(2ms);
    }
  }
  const auto deadline = Clock::now() + 60s;
  auto all_connected = [&] {
    return std::all_of(seats.begin(), seats.end(), [](auto& s) { return s->connected; });
  };
  while (!all_connected() && Clock::now() < deadline) {
    for (auto& s : seats) s->poll();
    std::this_thread::sleep_for(1ms);
  }
  out.setup_failed = !all_connected();
  // Unlike in drive, one missing connection makes this thread report no playing rooms.
  out.rooms_playing = out.setup_failed ? 0 : rooms;
  ++window.ready;
  while (!window.open.load()) {
    for (auto& s : seats) s->poll();
    std::this_thread::sleep_for(1ms);
  }
  const auto start = window.start;
  const auto end = window.end;
  const int poller = ::epoll_create1(0);
  for (std::size_t i = 0; i < seats.size(); ++i) {
    // The same scatter as in drive, so both servers meet the same pattern of sends.
    const auto offset = std::chrono::microseconds(static_cast<long>(i * 7919 % 50000));
    seats[i]->next_transform = start + offset;
    seats[i]->next_call = start + offset * 4;
    ::epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, seats[i]->host->socket, &ev);
  }
  std::vector<::epoll_event> ready(256);
  auto swept_at = Clock::now();
  while (Clock::now() < end) {
    const auto now = Clock::now();
    for (auto& s : seats) {
      if (now >= s->next_transform) {
        s->x += 1.0f;
        // The sequence number is raised before use, so the first update carries 1.
        s->send(kv::net::encode(kv::net::StateUpdate{kFirstShip, 0, ++s->sequence, {s->x, -650.0f, 0.0f},
                                                     {1, 0, 0, 0}}),
                false);
        ++s->transforms_sent;
        s->next_transform += kTransformInterval;
      }
      if (now >= s->next_call) {
        const std::int32_t seq = static_cast<std::int32_t>(s->sent_calls.size());
        s->sent_calls.push_back(Clock::now());
        s->send(kv::net::encode(kv::net::CallRequest{kFirstShip, kv::RpcTarget::Others, 0, "Shoot_Other", {seq}}),
                true);
        s->next_call += kCallInterval;
      }
    }
    const int n = ::epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), 1);
    for (int k = 0; k < n; ++k) seats[ready[static_cast<std::size_t>(k)].data.u64]->poll();
    if (Clock::now() - swept_at >= kSweepInterval) {
      swept_at = Clock::now();
      for (auto& s : seats) s->poll();
    }
  }
  ::close(poller);
  const auto drain = Clock::now() + 500ms;
  while (Clock::now() < drain) {
    for (auto& s : seats) s->poll();
    std::this_thread::sleep_for(1ms);
  }
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const RawSeat& s = *seats[i];
    const RawSeat& partner = *seats[i ^ 1];
    out.transforms_sent += s.transforms_sent;
    out.transforms_received += s.transforms_received;
    out.calls_sent += s.sent_calls.size();
    out.calls_received += s.calls.size();
    for (const auto& [seq, when] : s.calls) {
      // A number outside the partner's list has no sending time to compare with. It adds no
      // delivery time but remains in calls_received.
      if (seq < 0 || static_cast<std::size_t>(seq) >= partner.sent_calls.size()) continue;
      out.call_ms.push_back(
          std::chrono::duration<double, std::milli>(when - partner.sent_calls[static_cast<std::size_t>(seq)])
              .count());
    }
  }
}

// The user and system time a process has used so far, read from Linux's /proc. The resolution is
// one clock tick: at 100 ticks a second, 250 ticks are 2.5 s. Only the difference of two readings
// is of use to run.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The fields after the command name, which is in parentheses.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // The cut above removed fields 1 and 2, the pid and the name, so the first word read is field 3.
  // It is made at the last parenthesis because a name may hold spaces and parentheses itself.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Against korvane-rooms, or with bare set against the bare relay, each a
// process of its own.
nlohmann::json run(int rooms, int seconds, int threads, int port, const std::string& binary,
                   int server_nice, bool bare) {
  // This is the parent's pid, so all steps of one program run share a log, and each step starts it
  // afresh.
  const std::string log = "/tmp/bench_rooms_load_" + std::to_string(::getpid()) + ".log";
  // The workers of an earlier step are already joined here. Only the calling thread survives a
  // fork, and a lock held by another would stay locked in the child.
  const pid_t server = ::fork();
  if (server == 0) {
    std::freopen(log.c_str(), "w", stderr);
    // Lowering the niceness needs privilege, and a refusal ends the child with 126. The other
    // codes are 124 for the relay, 125 for ENet and 127 for a failed exec. _exit skips the exit
    // handlers and buffers inherited from the parent.
    if (server_nice != 0 && ::setpriority(PRIO_PROCESS, 0, server_nice) != 0) ::_exit(126);
    if (bare) {
      if (enet_initialize() != 0) ::_exit(125);
      // Two slots a room and 64 to spare: 500 rooms give 1,064.
      kv::bench::BareRelay relay(2 * static_cast<std::size_t>(rooms) + 64,
                                 kv::bench::BareRelay::Pairing::ByFirstPacket,
                                 static_cast<std::uint16_t>(port));
      if (!relay.ok()) ::_exit(124);
      for (;;) ::pause();  // until SIGTERM
    }
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string max_rooms = std::to_string(rooms + 10);
    ::execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--max-peers", "4000",
            "--max-peers-per-address", "4000",
            "--max-rooms", max_rooms.c_str(), "--log-level", "warn", nullptr);
    ::_exit(127);
  }
  // The child gives no sign when it starts to listen, so it gets a moment before the first
  // connection.
  std::this_thread::sleep_for(300ms);

  kv::RoomClientSettings settings;
  settings.port = static_cast<std::uint16_t>(port);
  settings.connect_timeout = 30s;
  // Above the 20 per second sent, so that each goes out when it is set.
  settings.transform_send_rate = 25.0;
  // No more threads than rooms, so each has at least one room: 3 rooms with 4 threads asked for
  // run on 3.
  const int n_threads = std::max(1, std::min(threads, rooms));
  // Sized before the threads start, since they hold references to its elements and growth would
  // leave those dangling.
  std::vector<Figures> figures(static_cast<std::size_t>(n_threads));
  std::vector<std::thread> workers;
  Window window;
  int first = 0;
  for (int t = 0; t < n_threads; ++t) {
    // The first threads take one room more until the remainder is used up: 10 rooms on 4 threads
    // are split 3, 3, 2, 2.
    const int count = rooms / n_threads + (t < rooms % n_threads ? 1 : 0);
    if (bare) {
      // std::thread copies its arguments, so the window and the figures go in through std::ref to
      // be shared.
      workers.emplace_back(drive_bare, first, count, static_cast<std::uint16_t>(port),
                           std::ref(window), std::ref(figures[static_cast<std::size_t>(t)]));
    } else {
      workers.emplace_back(drive, first, count, settings, std::ref(window),
                           std::ref(figures[static_cast<std::size_t>(t)]));
    }
    first += count;
  }
  while (window.ready.load() < n_threads) std::this_thread::sleep_for(10ms);
  // A second ahead, which gives the threads time to leave their waiting loops and set their
  // schedules before the first send is due.
  const auto start = Clock::now() + 1s;
  const auto end = start + std::chrono::seconds(seconds);
  window.start = start;
  window.end = end;
  window.open.store(true);
  std::this_thread::sleep_until(start);
  // Read at start and again at end, so neither the set-up nor the drain counts as load.
  const double cpu_before = cpu_seconds(server);
  const auto wall_before = Clock::now();
  std::this_thread::sleep_until(end);
  const double cpu = cpu_seconds(server) - cpu_before;
  // Measured and not taken from seconds, because sleep_until may wake late.
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
  // The workers still drain for half a second after end, so they are joined before the server is
  // stopped and before their figures are read.
  for (auto& w : workers) w.join();
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);

  Figures all;
  for (Figures& f : figures) {
    all.transforms_sent += f.transforms_sent;
    all.transforms_received += f.transforms_received;
    all.calls_sent += f.calls_sent;
    all.calls_received += f.calls_received;
    all.call_ms.insert(all.call_ms.end(), f.call_ms.begin(), f.call_ms.end());
    all.setup_failed |= f.setup_failed;
    all.rooms_playing += f.rooms_playing;
  }
  std::sort(all.call_ms.begin(), all.call_ms.end());
  // Picks by rank from the sorted times: of 201 entries, p 0.5 takes index 100, the middle one.
  // The min keeps the index inside the list, and an empty list gives 0.
  auto pct = [&](double p) {
    if (all.call_ms.empty()) return 0.0;
    return all.call_ms[std::min(all.call_ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(all.call_ms.size())))];
  };
  auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
  nlohmann::json j;
  j["server"] = bare ? "bare relay" : "korvane-rooms";
  j["rooms"] = rooms;
  j["rooms_playing"] = all.rooms_playing;
  // 2.5 s of CPU in 10 s of wall time is 25 percent of one core.
  j["server_cpu_percent"] = round2(100.0 * cpu / wall);
  j["transforms_sent"] = all.transforms_sent;
  j["transforms_received"] = all.transforms_received;
  // 1,000 sent and 990 received make a loss of 1 percent. With none sent the division is skipped.
  j["transform_loss_percent"] =
      all.transforms_sent == 0
          ? 0.0
          : round2(100.0 * (1.0 - static_cast<double>(all.transforms_received) /
                                      static_cast<double>(all.transforms_sent)));
  j["calls_sent"] = all.calls_sent;
  j["calls_received"] = all.calls_received;
  j["call_ms_p50"] = round2(pct(0.5));
  j["call_ms_p99"] = round2(pct(0.99));
  return j;
}

}  // namespace

// Takes the room counts one after another, each with a fresh server process, and prints one line
// of JSON for each.
int main(int argc, char** argv) {
  CLI::App app{"Load on one korvane-rooms process", "bench_rooms_load"};
  std::vector<int> rooms{100, 500, 1000};
  int seconds = 10;
  int threads = 4;
  int port = 5199;
  std::string binary = KORVANE_ROOMS_BIN;
  int server_nice = 0;
  bool bare = false;
  app.add_option("--rooms", rooms, "room counts to try")->delimiter(',')->check(CLI::Range(1, 2000));
  app.add_option("--seconds", seconds, "measured seconds per room count")->check(CLI::Range(1, 600));
  app.add_option("--threads", threads, "client threads")->check(CLI::Range(1, 64));
  app.add_option("--port", port, "UDP port for the server")->check(CLI::Range(1, 65535));
  app.add_option("--server-binary", binary, "korvane-rooms to start");
  // On a machine shared with other work, a negative value keeps that work
  // from taking the server's core, so that the figure is the server's own.
  app.add_flag("--bare", bare, "run each step against the bare relay too, and print the ratio");
  app.add_option("--server-nice", server_nice, "scheduling niceness of the server, -20 to 19")
      ->check(CLI::Range(-20, 19));
  // CallForHelp derives from ParseError, so it has to be caught first, or asking for help would
  // end as an error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "bench_rooms_load: %s\n", e.what());
    return 2;
  }
  for (int n : rooms) {
    nlohmann::json ours = run(n, seconds, threads, port, binary, server_nice, false);
    if (!bare) {
      std::printf("%s\n", ours.dump().c_str());
      continue;
    }
    // The first run has already waited for its server to exit, so the relay can take the same
    // port.
    nlohmann::json reference = run(n, seconds, threads, port, binary, server_nice, true);
    nlohmann::json line;
    line["rooms"] = n;
    line["ours"] = ours;
    line["bare"] = reference;
    const double bare_cpu = reference["server_cpu_percent"].get<double>();
    // 30 percent against 20 gives 1.5. The relay's figure is already rounded to two decimals and
    // may be 0, in which case the ratio is printed as 0.
    line["cpu_ratio"] = bare_cpu > 0 ? std::round(100.0 * ours["server_cpu_percent"].get<double>() / bare_cpu) / 100.0 : 0.0;
    std::printf("%s\n", line.dump().c_str());
    // Stdout is buffered when it goes to a pipe or a file, and the flush hands over each line
    // before the next long step.
    std::fflush(stdout);
  }
  return 0;
}
