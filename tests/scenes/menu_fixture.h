#pragma once

// The main scene with the backend, offline and quiet, stepped frame by frame
// as a returning player sees it (the update notice already read).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backend/BackendTransport.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "scenes/game_scenes.h"

struct Menu {
  kv::World world;
  kv::World::Scope scope{world};

  // `prepare` writes the store before the scene loads.
  explicit Menu(const std::function<void(kv::Store&)>& prepare = {}) { Load(prepare); }
  // Over a store file, as a restart of the game sees it.
  explicit Menu(const std::filesystem::path& storeFile, const std::function<void(kv::Store&)>& prepare = {}) {
    world.add_service(std::make_unique<kv::StoreService>(std::move(kv::Store::open(storeFile).store)));
    Load(prepare);
  }
  void Load(const std::function<void(kv::Store&)>& prepare) {
    EXPECT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    BackendTransport::Install(world, std::make_unique<NoBackendTransport>());
    kv::Store& store = kv::StoreService::Of(world);
    store.set_int("Update_1.0", 1);
    if (prepare) prepare(store);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
    Step(2);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(1.0f / 60.0f);
  }
  kv::GameObject* Find(const std::string& path) {  // "Parent/Child": a child of that name
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& o : world.objects())
      if (o && o->name() == first)
        return slash == std::string::npos ? o.get() : o->find_child(path.substr(slash + 1));
    return nullptr;
  }
  bool Shown(const std::string& path) {
    kv::GameObject* o = Find(path);
    return o != nullptr && o->active_in_hierarchy();
  }
  void Press(const char* button) {
    ASSERT_TRUE(kv::Input::ensure(world).press_button(button)) << button;
    Step(60);
  }
  void Key(kv::Key key) {
    kv::Input::ensure(world).tap_key(key);
    Step(60);
  }
  void Back() { Key(kv::Key::Escape); }
};
