// online-shots OUT_DIR: two devices in one process meet in a room of the
// in-memory room service, play an online boss fight and an online versus,
// and write what each device shows mid-match:
//   bossfight_host.png, bossfight_joiner.png, versus_host.png, versus_joiner.png
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameModeManager.h"
#include "core/OnlineModes.h"
#include "engine/button.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/loopback_room_client.h"
#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "netplay/Player_Online.h"
#include "netplay/VersusManager_Online.h"
#include "netplay/BossFightManager_Online.h"
#include "online/RoomConnection.h"
#include "scenes/game_scenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Device {
  kv::World world;
  RoomConnection* rooms = nullptr;
  explicit Device(kv::LoopbackRoomHub& hub) {
    kv::World::Scope scope(world);
    kv::install_drawing(world, KORVANE_DATA_DIR);
    korvane::RegisterGameScenes(world, {});
    rooms = &RoomConnection::Install(world, std::make_unique<kv::LoopbackRoomClient>(hub));
    world.load_scene_now(1);
    for (int i = 0; i < 3; ++i) world.step(kDt);
  }
};

kv::net::AuthorityConfig FastFrames() {
  kv::net::AuthorityConfig config;
  config.message_rate = 1e9;
  config.message_burst = 1e9;
  return config;
}

void Step(Device& a, Device& b, int frames) {
  for (int i = 0; i < frames; ++i) {
    a.world.step(kDt);
    b.world.step(kDt);
  }
}

bool Play(const std::filesystem::path& out, RoomType type) {
  kv::LoopbackRoomHub hub(FastFrames());
  Device host(hub), joiner(hub);
  host.rooms->client().connect("Red", {});
  joiner.rooms->client().connect("Blue", {});
  Step(host, joiner, 10);
  kv::RoomOptions options;
  const char* name = type == RoomType::BossFight ? "bossfight" : "versus";
  options.custom_properties = {{"roomtype", name}, {"version", "1000"}};
  options.lobby_properties = {"roomtype", "version"};
  host.rooms->client().create_room("Red", options);
  Step(host, joiner, 10);
  joiner.rooms->client().join_room("Red");
  Step(host, joiner, 10);
  for (Device* d : {&host, &joiner}) {
    kv::World::Scope scope(d->world);
    // What the lobby's screens do before a match: the notice dismissed, the
    // menu hidden.
    for (const auto& object : d->world.objects())
      if (object->name() == "Update OK")
        if (auto* button = object->get_component<kv::Button>()) button->on_click.invoke();
    if (kv::GameObject* menu = d->world.find("Boss Fight Menu")) menu->set_active(false);
    d->world.random().set_seed(7);
    if (OnlineModes* modes = OnlineModes::In(d->world)) modes->StartOnlineMode(type, d == &host);
  }
  Step(host, joiner, 30);
  {
    kv::World::Scope scope(host.world);
    GameModeManager::Current()->PlayerReady(true);
  }
  {
    kv::World::Scope scope(joiner.world);
    GameModeManager::Current()->PlayerReady(false);
  }
  // Each player slides its ship to its own right for a moment.
  auto steer = [](Device& d, bool isRed, bool on) {
    kv::World::Scope scope(d.world);
    GameMode* mode = GameModeManager::Current();
    Player_Online* ship = nullptr;
    if (auto* fight = dynamic_cast<BossFightManager_Online*>(mode)) ship = (isRed ? fight->playerRed : fight->playerBlue).get();
    if (auto* versus = dynamic_cast<VersusManager_Online*>(mode)) ship = (isRed ? versus->playerRed : versus->playerBlue).get();
    if (ship != nullptr) ship->MoveRight(on);
  };
  Step(host, joiner, 200);
  steer(host, true, true);
  steer(joiner, false, true);
  Step(host, joiner, 40);
  steer(host, true, false);
  steer(joiner, false, false);
  for (int i = 0; i < (type == RoomType::BossFight ? 300 : 60); ++i) {
    if (type == RoomType::Versus) {
      kv::World::Scope scope(host.world);
      GameModeManager::Instance()->VersusShoot_Red(true);
    }
    Step(host, joiner, 1);
  }
  // Each player fires its right hand just before the pictures, so that its
  // button shows the cooldown.
  if (type == RoomType::Versus)
    for (Device* d : {&host, &joiner}) {
      kv::World::Scope scope(d->world);
      if (d == &host) GameModeManager::Instance()->VersusShoot_Red(false);
      else GameModeManager::Instance()->VersusShoot_Blue(false);
    }
  // The transforms go out at the room client's rate in real time, which
  // these frames outrun: let that much real time pass before the pictures.
  for (int i = 0; i < 12; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Step(host, joiner, 1);
  }
  std::string error;
  for (Device* d : {&host, &joiner}) {
    const std::string file = std::string(name) + (d == &host ? "_host.png" : "_joiner.png");
    if (!kv::sdl::render_offscreen(d->world, (out / file).string(), {}, &error)) {
      std::fprintf(stderr, "online-shots: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: online-shots OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  return Play(out, RoomType::BossFight) && Play(out, RoomType::Versus) ? 0 : 1;
}
