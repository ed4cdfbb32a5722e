// The protocol over a bad network: ENet's intercept hook loses, delays and
// reorders datagrams on both ends; the reliable channel must still deliver
// everything in order, and state must never step back to an older update.

#include <gtest/gtest.h>

#include <atomic>

#include "net/fault_injector.h"
#include "room_rig.h"

namespace kv::test {
namespace {

struct BadNetwork {
  const char* name;
  net::FaultInjector::Settings settings;
};

class RoomFaults : public ::testing::TestWithParam<BadNetwork> {};

// With jitter larger than the gap between datagrams, delayed ones overtake
// each other as well.
INSTANTIATE_TEST_SUITE_P(Networks, RoomFaults,
                         ::testing::Values(BadNetwork{"LossAndReordering", {0.1, 0.2, 7}},
                                           BadNetwork{"LossDelayAndJitter", {0.05, 0.1, 7, 40ms, 30ms}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RoomFaults, ReliableOrderSurvives) {
  net::FaultInjector::Settings bad = GetParam().settings;
  rooms::ServerConfig config;
  // The test sends far faster than a game would.
  config.authority.message_rate = 5000;
  config.authority.message_burst = 10000;
  Rig rig(Transport::Enet, config, bad);
  ASSERT_TRUE(rig.ok());

  Player& host = rig.connect("Anna");
  Player& guest = rig.connect("Bo");
  ASSERT_TRUE(host.ear.connected && guest.ear.connected);
  bad.seed = 8;
  net::FaultInjector at_host(host->native_host(), bad);
  bad.seed = 9;
  net::FaultInjector at_guest(guest->native_host(), bad);

  host->create_room("Anna", RoomOptions{});
  ASSERT_TRUE(rig.pump_until([&] { return host.ear.joined_room; }, 10s));
  guest->join_room("Anna");
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.joined_room; }, 10s));
  const ViewId ship = host->instantiate("Player Red Online", {}, {1, 0, 0, 0});

  constexpr int kCalls = 600;
  float last_seen_x = -1.0f;
  bool went_back = false;
  auto watch = [&] {
    if (auto o = guest->find_object(ship)) {
      if (o->position.x < last_seen_x) went_back = true;
      last_seen_x = o->position.x;
    }
  };
  for (int i = 0; i < kCalls; ++i) {
    const RpcArg args[] = {std::int32_t{i}, true};
    ASSERT_TRUE(host->remote_call(ship, "SelectedWeapon_Other", RpcTarget::Others, args));
    host->set_transform(ship, {static_cast<float>(i), -650, 0}, {1, 0, 0, 0});
    rig.poll_all();
    watch();
  }
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.calls.size() == kCalls; }, 30s))
      << guest.ear.calls.size() << " of " << kCalls;
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_EQ(std::get<std::int32_t>(guest.ear.calls[static_cast<std::size_t>(i)].args[0]), i);
  }
  // Transforms may be lost, so the last one is repeated until it gets through.
  const float last = static_cast<float>(kCalls);
  EXPECT_TRUE(rig.pump_until([&] {
    host->set_transform(ship, {last, -650, 0}, {1, 0, 0, 0});
    watch();
    return last_seen_x == last;
  }, 30s));
  EXPECT_FALSE(went_back);
  rig.server()->stop();
  const net::FaultInjector& at_server = *rig.server()->faults();
  for (const net::FaultInjector* f : {&at_server, static_cast<const net::FaultInjector*>(&at_host),
                                     static_cast<const net::FaultInjector*>(&at_guest)}) {
    EXPECT_GT(f->dropped(), 0u);
    EXPECT_GT(f->reordered(), 0u);
    EXPECT_EQ(f->delayed() > 0, bad.delay.count() > 0);
  }
}

// On a clock that stands still nothing delayed comes through; once it has
// moved on by the delay, everything does, in the order it was sent.
TEST(RoomDelay, DatagramsWaitForTheirDueTime) {
  Rig rig(Transport::Enet);
  ASSERT_TRUE(rig.ok());
  Player& host = rig.connect("Anna");
  Player& guest = rig.connect("Bo");
  ASSERT_TRUE(host.ear.connected && guest.ear.connected);
  host->create_room("Anna", RoomOptions{});
  ASSERT_TRUE(rig.pump_until([&] { return host.ear.joined_room; }, 10s));
  guest->join_room("Anna");
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.joined_room; }, 10s));
  const ViewId ship = host->instantiate("Player Red Online", {}, {1, 0, 0, 0});
  ASSERT_TRUE(rig.pump_until([&] { return !guest.ear.created_objects.empty(); }, 10s));

  const auto start = net::FaultInjector::Clock::now();
  std::atomic<std::int64_t> elapsed_ms{0};
  net::FaultInjector::Settings slow;
  slow.delay = 250ms;
  slow.clock = [&] { return start + std::chrono::milliseconds(elapsed_ms.load()); };
  net::FaultInjector at_guest(guest->native_host(), slow);

  for (std::int32_t i = 0; i < 5; ++i) {
    const RpcArg args[] = {i, true};
    ASSERT_TRUE(host->remote_call(ship, "SelectedWeapon_Other", RpcTarget::Others, args));
  }
  EXPECT_FALSE(rig.pump_until([&] { return !guest.ear.calls.empty(); }, 600ms));
  elapsed_ms = 249;
  EXPECT_FALSE(rig.pump_until([&] { return !guest.ear.calls.empty(); }, 300ms));
  elapsed_ms = 2000;
  ASSERT_TRUE(rig.pump_until([&] { return guest.ear.calls.size() == 5; }, 10s)) << guest.ear.calls.size();
  for (std::int32_t i = 0; i < 5; ++i)
    EXPECT_EQ(std::get<std::int32_t>(guest.ear.calls[static_cast<std::size_t>(i)].args[0]), i);
  EXPECT_GT(at_guest.delayed(), 0u);
}

}  // namespace
}  // namespace kv::test
