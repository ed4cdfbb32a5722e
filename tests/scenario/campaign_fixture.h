#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bosses/BossManager.h"
#include "engine/device_service.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "bot/Autoplay.h"
#include "scenes/main_scene.h"

namespace campaign_test {

constexpr float kDt = 1.0f / 60.0f;

// A fresh store in a temporary directory, removed afterwards.
struct TempStore {
  std::filesystem::path dir;
  TempStore() {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("korvane_campaign_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempStore() { std::filesystem::remove_all(dir); }
};

// The main scene as the game builds it (scene 0 hands over to scene 1),
// with a fresh store, the interface animations and the given seed.
struct CampaignWorld {
  TempStore temp;
  kv::World world;
  kv::World::Scope scope{world};

  explicit CampaignWorld(std::uint64_t seed = 7, const AutoplayConfig* bot = nullptr) {
    world.random().set_seed(seed);
    kv::StoreOpenResult opened = kv::Store::open(temp.dir / kv::Store::kFileName);
    world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
    kv::install_drawing(world, KORVANE_DATA_DIR);
    if (bot != nullptr) InstallAutoplay(world, *bot);
    world.register_scene(1, [](kv::World& w) { korvane::BuildMainScene(w); });
    world.load_scene_now(1);
  }
  kv::Store& store() { return kv::StoreService::Of(world); }
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  // Until the level's boss is out.
  void UntilBoss() {
    for (int i = 0; i < 600 && BossManager::Instance()->currentBosses.empty(); ++i) Step();
  }
  // The boss stops firing and its shots go, so that nothing but the test
  // takes the ships' lives.
  void Calm() {
    BossManager::Instance()->AllowShoot(false);
    for (kv::GameObject* shot : world.find_all_with_tag("Projectile_Boss")) world.destroy(shot);
    Step();
  }
  // Steps until the bot ends the run or the frame budget is spent.
  long RunBot(long maxFrames) {
    long frames = 0;
    while (frames < maxFrames && !world.quit_requested()) {
      world.step(kDt);
      ++frames;
    }
    return frames;
  }
};

}  // namespace campaign_test
