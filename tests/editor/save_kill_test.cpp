// A player who is killed (kill -9) in the editor keeps either the state
// before a purchase, save or upgrade or the state after it: the tokens spent
// always equal the slots bought and the levels raised, and every slot but an
// open one was saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "../store/kill_child.h"
#include "../store/temp_dir.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "editor/Pixel.h"
#include "editor/SpaceshipCreation.h"
#include "editor/SpaceshipCreation_Assist.h"
#include "engine/image.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/world.h"

namespace {

constexpr int kStartTokens = 1000000;

// The tokens that raise a stat from its start to `level`.
int Spent(int level) {
  int tokens = 0;
  for (int l = CreationText::kStartLevel; l < level; ++l) tokens += CreationText::UpgradeCost(l);
  return tokens;
}

// The child: one editor action a frame, for ever: buy a slot, draw a cell,
// finish, raise a stat while one is below the top.
[[noreturn]] void EditForever(const std::filesystem::path& file, int ready) {
  kv::StoreOpenResult opened = kv::Store::open(file);
  if (!opened) ::_exit(3);
  kv::World world;
  kv::World::Scope scope(world);
  world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
  SpaceshipCreation* editor = nullptr;
  {
    kv::World::BuildScope build(world);
    world.create_object("Tickets")->add_component<TicketManager>();
    kv::GameObject* object = world.create_object("Editor");
    editor = object->add_component<SpaceshipCreation>();
    object->add_component<SpaceshipCreation_Assist>()->spaceshipCreation = editor;
    kv::GameObject* grid = world.create_object("Grid");
    for (int i = 0; i < CreationText::kCells; ++i) {
      kv::GameObject* cell = world.create_object("Pixel", grid);
      cell->add_component<kv::Image>();
      cell->add_component<Pixel>();
    }
    editor->gridParent = grid;
  }
  Prefs::SetInt("tokens", kStartTokens);
  world.step(1.0f / 60.0f);
  Prefs::Save();
  if (::write(ready, "r", 1) != 1) ::_exit(5);
  for (int frame = 0;; ++frame) {
    switch (frame % 4) {
      case 0: editor->UsedToken(); break;
      case 1: editor->PixelAt(frame / 4 % CreationText::kCells)->SelectPixel_Manually(); break;
      case 2: editor->ConfirmFinish(); break;
      default: {
        const bool speed = frame / 4 % 2 == 0;
        if (Prefs::GetInt(speed ? SpaceshipCreation::kSpeed : SpaceshipCreation::kSize) < CreationText::kMaxLevel) {
          editor->TryUpgrade(speed);
          editor->UsedUpgrade();
        }
      }
    }
    world.step(1.0f / 60.0f);
  }
}

TEST(EditorKill, TheTokensSpentAlwaysMatchTheSlotsAndLevels) {
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  int sawSaves = 0;
  for (int round = 0; round < 10; ++round) {
    TempDir dir;
    const std::filesystem::path file = dir / "korvane.store";
    ASSERT_EQ(KillAtRandom([&file](int ready) { EditForever(file, ready); }, random), "");

    kv::StoreOpenResult opened = kv::Store::open(file);
    ASSERT_TRUE(opened) << opened.error;
    const kv::Store& store = *opened.store;
    SCOPED_TRACE("round " + std::to_string(round));
    const int purchased = store.get_int(SpaceshipCreation::kPurchased);
    const int saved = store.get_int(SpaceshipCreation::kSaved);
    const int open = store.get_int(SpaceshipCreation::kCanCreate);
    const int spent = kStartTokens - store.get_int("tokens");
    EXPECT_EQ(spent, purchased + Spent(store.get_int(SpaceshipCreation::kSpeed)) +
                         Spent(store.get_int(SpaceshipCreation::kSize)));
    EXPECT_EQ(purchased - saved, open) << "a slot is either open or saved";
    if (saved > 0 && open == 0) {
      EXPECT_EQ(store.get_string(SpaceshipCreation::kCreation), store.get_string(SpaceshipCreation::kCurrentCreation));
    }
    sawSaves += saved > 0;
  }
  // NOTE: the kill moments are random; most rounds land after a few saves.
  EXPECT_GT(sawSaves, 0);
}

}  // namespace
