// An online boss fight and versus through korvane-rooms on loopback, each
// client's ENet host losing 5 % of what it receives: the reliable remote
// calls still bring both devices to one result.
#include <gtest/gtest.h>

#include <memory>

#include "../rooms/room_rig.h"
#include "net/fault_injector.h"
#include "netplay/Player_Online.h"
#include "online_pair.h"

namespace {

using namespace online_pair;

struct ServiceOverBadNetwork {
  kv::test::ServerThread server{[] {
    kv::rooms::ServerConfig config;
    config.authority = FastFrames();
    return config;
  }()};
  std::vector<std::unique_ptr<kv::net::FaultInjector>> faults;

  kv::RoomClientSettings Settings() const {
    kv::RoomClientSettings s;
    s.host = "127.0.0.1";
    s.port = server.port();
    return s;
  }
  // Spoils what each device receives once it is connected.
  void Spoil(Pair& pair) {
    std::uint64_t seed = 11;
    for (Device* d : {&pair.host, &pair.joiner}) {
      auto* client = dynamic_cast<kv::EnetRoomClient*>(&d->client());
      ASSERT_NE(client, nullptr);
      faults.push_back(std::make_unique<kv::net::FaultInjector>(
          client->native_host(), kv::net::FaultInjector::Settings{.loss = 0.05, .reorder = 0.0, .seed = seed++}));
    }
  }
};

Pair::MakeClient EnetClients() {
  return [] { return std::make_unique<kv::EnetRoomClient>(); };
}

TEST(OnlineFaults, ABossFightLevelAgreesAtFivePercentLoss) {
  ServiceOverBadNetwork service;
  ASSERT_TRUE(service.server.ok());
  BossFightPair pair(EnetClients(), service.Settings());
  // NOTE: ENet resends in real time; frames at four times real speed leave
  // its resends the time they take.
  pair.framePace = std::chrono::microseconds(4000);
  pair.Meet("bossfight");
  service.Spoil(pair);
  pair.Start(RoomType::BossFight);
  pair.ReadyBoth();
  ASSERT_TRUE(pair.StepUntil([&] { return Fight(pair.host).matchStarted && Fight(pair.joiner).matchStarted; }, 10.0f));
  for (Device* d : {&pair.host, &pair.joiner}) Fight(*d).redLives = Fight(*d).blueLives = 100000;
  // Level 1 falls on both devices and level 2's boss reaches the joiner.
  ASSERT_TRUE(pair.StepUntil([&] { return Fight(pair.host).levelsWon() >= 1 && Fight(pair.joiner).levelsWon() >= 1; },
                             240.0f));
  ASSERT_TRUE(pair.StepUntil(
      [&] { return Roster(pair.joiner).currentBoss == 1 && !Roster(pair.joiner).currentBosses.empty(); }, 20.0f));
  EXPECT_EQ(Roster(pair.host).ticketsPaid, Roster(pair.joiner).ticketsPaid);
  // The hits each device decided reached the other one.
  pair.Step(30);
  EXPECT_EQ(Fight(pair.host).redLives, Fight(pair.joiner).redLives);
  EXPECT_EQ(Fight(pair.host).blueLives, Fight(pair.joiner).blueLives);
  for (const auto& f : service.faults) EXPECT_GT(f->dropped(), 0u) << "the network lost nothing";
}

TEST(OnlineFaults, AVersusMatchAgreesAtFivePercentLoss) {
  ServiceOverBadNetwork service;
  ASSERT_TRUE(service.server.ok());
  Pair pair(EnetClients(), service.Settings());
  pair.framePace = std::chrono::microseconds(4000);
  pair.Meet("versus");
  service.Spoil(pair);
  pair.Start(RoomType::Versus);
  pair.ReadyBoth();
  ASSERT_TRUE(pair.StepUntil([&] { return Versus(pair.host).levelStarted && Versus(pair.joiner).levelStarted; }, 10.0f));
  ASSERT_TRUE(pair.StepUntil(
      [&] {
        pair.host.In([] { GameModeManager::Instance()->VersusShoot_Red(true); });
        pair.joiner.In([] { GameModeManager::Instance()->VersusShoot_Blue(false); });
        return Versus(pair.host).over() && Versus(pair.joiner).over();
      },
      120.0f));
  EXPECT_EQ(Versus(pair.host).redWon(), Versus(pair.joiner).redWon());
  pair.Step(30);
  EXPECT_EQ(Versus(pair.host).redLives, Versus(pair.joiner).redLives);
  EXPECT_EQ(Versus(pair.host).blueLives, Versus(pair.joiner).blueLives);
}

}  // namespace
