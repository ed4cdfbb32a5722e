#pragma once
// Two devices in one process, each running the whole main scene, meeting in
// a room of the room service and starting an online match as the lobby does.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../backend_client/fake_backend.h"
#include "core/GameModeManager.h"
#include "core/OnlineModes.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/loopback_room_client.h"
#include "engine/world.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/VersusManager_Online.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"

namespace online_pair {

inline constexpr float kDt = 1.0f / 60.0f;

struct Device {
  kv::World world;
  RoomConnection* rooms = nullptr;
  // The backend answers nothing; the requests are kept.
  FakeBackend* backend = nullptr;

  explicit Device(std::unique_ptr<kv::RoomClient> client) {
    kv::World::Scope scope(world);
    kv::install_drawing(world, KORVANE_DATA_DIR);
    korvane::RegisterGameScenes(world, {});
    rooms = &RoomConnection::Install(world, std::move(client));
    auto fake = std::make_unique<FakeBackend>();
    backend = fake.get();
    BackendTransport::Install(world, std::move(fake));
    world.load_scene_now(1);
    // The backend's start drops any connection; the room comes after it.
    for (int i = 0; i < 3; ++i) world.step(kDt);
  }
  kv::RoomClient& client() { return rooms->client(); }
  // Runs `what` with this device's world current.
  template <class F>
  auto In(F&& what) {
    kv::World::Scope scope(world);
    return what();
  }
};

// Both devices, the host and the joiner, in one room of the given type.
// NOTE: the frames here run far faster than real time, so the service's
// limit on messages per real second is lifted.
inline kv::net::AuthorityConfig FastFrames() {
  kv::net::AuthorityConfig config;
  config.message_rate = 1e9;
  config.message_burst = 1e9;
  return config;
}

struct Pair {
  using MakeClient = std::function<std::unique_ptr<kv::RoomClient>()>;

  std::unique_ptr<kv::LoopbackRoomHub> hub;
  kv::RoomClientSettings settings;
  std::unique_ptr<Device> hostDevice, joinerDevice;
  Device& host;
  Device& joiner;
  // Real time each frame takes at least, for a service over a real network.
  std::chrono::microseconds framePace{0};

  // In the in-memory room service.
  Pair() : Pair(nullptr, {}) {}
  // Through the clients `make` gives, connecting with `settings`.
  Pair(const MakeClient& make, kv::RoomClientSettings connectTo)
      : hub(make ? nullptr : std::make_unique<kv::LoopbackRoomHub>(FastFrames())),
        settings(connectTo),
        hostDevice(std::make_unique<Device>(make ? make() : std::make_unique<kv::LoopbackRoomClient>(*hub))),
        joinerDevice(std::make_unique<Device>(make ? make() : std::make_unique<kv::LoopbackRoomClient>(*hub))),
        host(*hostDevice),
        joiner(*joinerDevice) {}

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      const auto begin = std::chrono::steady_clock::now();
      host.world.step(kDt);
      joiner.world.step(kDt);
      if (framePace.count() > 0) std::this_thread::sleep_until(begin + framePace);
    }
  }
  // The room client sends transforms at its rate in real time, which the
  // frames here outrun; this lets that much real time pass.
  void Settle() {
    for (int i = 0; i < 12; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Step();
    }
  }
  // Steps until `done` holds or `seconds` of frames have passed.
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  void Meet(const char* roomType) {
    ASSERT_TRUE(host.client().connect("Red", settings));
    ASSERT_TRUE(joiner.client().connect("Blue", settings));
    ASSERT_TRUE(StepUntil([&] { return host.client().is_connected() && joiner.client().is_connected(); }, 5.0f));
    kv::RoomOptions options;
    options.max_players = 2;
    options.custom_properties = {{"roomtype", roomType}, {"version", "1000"}};
    options.lobby_properties = {"roomtype", "version"};
    ASSERT_TRUE(host.client().create_room("Red", options));
    ASSERT_TRUE(StepUntil([&] { return host.client().current_room() != nullptr; }, 5.0f));
    ASSERT_TRUE(joiner.client().join_room("Red"));
    ASSERT_TRUE(StepUntil(
        [&] {
          const kv::CurrentRoom* room = host.client().current_room();
          return room != nullptr && room->players.size() == 2 && joiner.client().current_room() != nullptr;
        },
        5.0f));
  }

  // What the lobby's room manager does on each device once the pair is made.
  void Start(RoomType type, std::uint64_t seed = 42) {
    for (Device* d : {&host, &joiner})
      d->In([&] {
        d->world.random().set_seed(seed);
        OnlineModes* modes = OnlineModes::In(d->world);
        ASSERT_NE(modes, nullptr);
        modes->StartOnlineMode(type, d == &host);
      });
    // The player managers, then the ships, reach the other device.
    ASSERT_TRUE(StepUntil([&] { return Ships(host) == 2 && Ships(joiner) == 2; }, 5.0f));
  }

  static int Ships(Device& d) {
    return d.In([] {
      BossFightManager_Online* fight = BossFightManager_Online::Instance();
      VersusManager_Online* versus = VersusManager_Online::Instance();
      int n = 0;
      if (GameModeManager::Current() == versus) n = (versus->playerRed ? 1 : 0) + (versus->playerBlue ? 1 : 0);
      else n = (fight->playerRed ? 1 : 0) + (fight->playerBlue ? 1 : 0);
      return n;
    });
  }

  // What the lobby's screens do before a match, for the taps on the match's
  // buttons: the backend's notice dismissed, the menu hidden.
  void ClearMenus() {
    for (Device* d : {&host, &joiner})
      d->In([&] {
        d->world.service<kv::Input>()->press_button("Update OK");
        if (kv::GameObject* menu = d->world.find("Boss Fight Menu")) menu->set_active(false);
      });
    Step(2);
  }

  void ReadyBoth() {
    host.In([] { GameModeManager::Current()->PlayerReady(true); });
    joiner.In([] { GameModeManager::Current()->PlayerReady(false); });
  }
};

inline BossFightManager_Online& Fight(Device& d) { return *d.In([] { return BossFightManager_Online::Instance(); }); }
inline BossManager_Online& Roster(Device& d) { return *d.In([] { return BossManager_Online::Instance(); }); }

// The boss-fight pair with the match begun and level 1's boss on both devices.
struct BossFightPair : Pair {
  using Pair::Pair;
  void Begin() {
    Meet("bossfight");
    Start(RoomType::BossFight);
    ReadyBoth();
    ASSERT_TRUE(StepUntil([&] { return Fight(host).matchStarted && Fight(joiner).matchStarted; }, 2.0f));
    ASSERT_TRUE(
        StepUntil([&] { return !Roster(host).currentBosses.empty() && !Roster(joiner).currentBosses.empty(); }, 4.0f));
  }
};

inline VersusManager_Online& Versus(Device& d) { return *d.In([] { return VersusManager_Online::Instance(); }); }

}  // namespace online_pair
