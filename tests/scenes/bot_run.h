#pragma once

// A headless run of the main scene that a bot plays from its first frame,
// offline, as `--autoplay MODE` starts one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "backend/BackendTransport.h"
#include "bot/Autoplay.h"
#include "engine/drawing_setup.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/game_scenes.h"

struct BotRun {
  kv::World world;
  kv::World::Scope scope{world};
  Autoplay* bot = nullptr;

  // `prepare` writes the store before the scene loads.
  BotRun(const std::string& mode, const std::function<void(kv::Store&)>& prepare = {}) {
    EXPECT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    if (prepare) prepare(store());
    AutoplayConfig config;
    config.mode = mode;
    bot = &InstallAutoplay(world, config);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
  }
  kv::Store& store() { return kv::StoreService::Of(world); }
  // Plays until the bot ends the run or `seconds` of 60 frames pass; true
  // when the bot ended it.
  bool Play(int seconds) {
    for (int frame = 0; frame < 60 * seconds && !world.quit_requested(); ++frame) world.step(1.0f / 60.0f);
    return world.quit_requested();
  }
};
