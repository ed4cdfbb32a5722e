// The main scene as the game builds it: what the backend opens over the
// menu must draw, and take touches, above the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/drawable.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "scenes/game_scenes.h"

namespace {

// Builds the main scene, runs one frame and compares places in the collected draw list, where a
// later item draws over an earlier one. The walk up the parents starts at the object itself, so an
// object counts as below itself and a window's own background belongs to it. With that, each item
// is sorted under the reward window, the leaderboard button or the rest of the menu.
bool below(const kv::GameObject* o, const kv::GameObject* ancestor) {
  for (; o != nullptr; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

TEST(MainScene, BackendWindowsAndButtonsDrawAboveTheBossFightScreen) {
  kv::World world;
  kv::World::Scope scope(world);
  ASSERT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
  korvane::RegisterGameScenes(world, {});
  world.load_scene_now(1);
  world.step(1.0f / 60.0f);

  kv::GameObject* menu = nullptr;
  for (const auto& o : world.objects())
    if (o && o->name() == "Boss Fight Menu") menu = o.get();
  ASSERT_NE(menu, nullptr);
  kv::GameObject* canvas = menu->parent();
  ASSERT_NE(canvas, nullptr);
  kv::GameObject* reward = canvas->find_child("Weekly Reward");
  kv::GameObject* leaderboardButton = menu->find_child("Leaderboard Button");
  ASSERT_NE(reward, nullptr);
  reward->set_active(true);  // as when the backend reports a reward

  std::vector<kv::DrawItem> items;
  kv::DrawList::collect(world, items);
  // -1 means not seen yet. If the panel is item 4, the button 7, other menu parts end at 9 and the
  // reward starts at 12, both orders hold: 12 > 9 and 7 > 4. The button's items are kept out of
  // lastMenu.
  int lastMenu = -1, firstReward = -1, menuPanel = -1, firstButton = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const kv::GameObject& o = items[static_cast<std::size_t>(i)].drawable->game_object();
    if (below(&o, reward)) {
      if (firstReward < 0) firstReward = i;
    } else if (below(&o, menu)) {
      if (&o == menu && menuPanel < 0) menuPanel = i;
      if (leaderboardButton != nullptr && below(&o, leaderboardButton)) {
        if (firstButton < 0) firstButton = i;
      } else {
        lastMenu = i;
      }
    }
  }
  ASSERT_GE(firstReward, 0) << "the reward window draws";
  ASSERT_GE(lastMenu, 0);
  EXPECT_GT(firstReward, lastMenu) << "the reward window covers the whole menu";
  ASSERT_NE(leaderboardButton, nullptr) << "the backend's buttons live on the boss-fight screen";
  ASSERT_GE(firstButton, 0);
  EXPECT_GT(firstButton, menuPanel) << "the leaderboard button is not hidden under the menu's panel";
}

}  // namespace
