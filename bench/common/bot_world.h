#pragma once

// The main scene played by the bot, for the benchmarks that run campaigns:
// a fresh store in `storeDir`, the interface animations, a seed and the
// number of players. Include from a target that links korvane_scenes and
// defines KORVANE_DATA_DIR.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "bot/Autoplay.h"
#include "engine/drawing_setup.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/main_scene.h"

namespace kv::bench {

inline std::unique_ptr<kv::World> BotWorld(const std::filesystem::path& storeDir, std::uint64_t seed, int players) {
  std::filesystem::remove_all(storeDir);
  std::filesystem::create_directories(storeDir);
  auto world = std::make_unique<kv::World>();
  kv::World::Scope scope(*world);
  world->random().set_seed(seed);
  world->add_service(std::make_unique<kv::StoreService>(std::move(kv::Store::open(storeDir / kv::Store::kFileName).store)));
  kv::install_drawing(*world, KORVANE_DATA_DIR);
  AutoplayConfig bot;
  bot.players = players;
  InstallAutoplay(*world, bot);
  world->register_scene(1, [](kv::World& w) { korvane::BuildMainScene(w); });
  world->load_scene_now(1);
  return world;
}

}  // namespace kv::bench
