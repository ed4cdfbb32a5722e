// The main scene as the game builds it: what the backend opens over the
// menu must draw, and take touches, above the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "core/Window.h"
#include "engine/draw_list.h"
#include "engine/drawable.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/input_field.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "modes/DailyBossSchedule.h"
#include "scenes/game_scenes.h"
#include "menu_fixture.h"

namespace {

// Plays the main scene by button presses, the back key and direct calls on its components, steps
// whole frames, then checks which objects are active and in what order they draw. The draw-order
// test builds its world by hand; the rest use Menu, whose Press and Back run 60 frames, so a
// transition has a second to finish before Shown is asked. Panels are found again by name at each
// check, which keeps working after the scene changes. The helper climbs the parent chain: an
// object counts as below itself, and a null object or ancestor gives false.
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
  kv::GameObject* nameButton = menu->find_child("Name Button");
  ASSERT_NE(reward, nullptr);
  reward->set_active(true);  // as when the backend reports a reward

  std::vector<kv::DrawItem> items;
  kv::DrawList::collect(world, items);
  // -1 means not found, and the assertions after the loop reject it before a comparison can pass
  // by accident. With the menu's panel at 10, the name button at 14, a last menu label at 20 and
  // the reward at 21, the checks are 21 > 20 and 14 > 10.
  int lastMenu = -1, firstReward = -1, menuPanel = -1, firstButton = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const kv::GameObject& o = items[static_cast<std::size_t>(i)].drawable->game_object();
    if (below(&o, reward)) {
      if (firstReward < 0) firstReward = i;
    } else if (below(&o, menu)) {
      if (&o == menu && menuPanel < 0) menuPanel = i;
      // The button's items stay out of lastMenu and are compared with the panel alone.
      if (nameButton != nullptr && below(&o, nameButton)) {
        if (firstButton < 0) firstButton = i;
      } else {
        lastMenu = i;
      }
    }
  }
  ASSERT_GE(firstReward, 0) << "the reward window draws";
  ASSERT_GE(lastMenu, 0);
  EXPECT_GT(firstReward, lastMenu) << "the reward window covers the whole menu";
  // Checked this late so that a missing button does not stop the reward checks above; the loop
  // guards against null for the same reason.
  ASSERT_NE(nameButton, nullptr) << "the backend's name button lives on the boss-fight screen";
  ASSERT_GE(firstButton, 0);
  EXPECT_GT(firstButton, menuPanel) << "the name button is not hidden under the menu's panel";
}

// What each panel is and how a player opens it.
struct BackCase {
  const char* panel;
  // A function rather than a button name, because two of the panels are opened through their
  // components and not by a press.
  std::function<void(Menu&)> open;
};

TEST(BackKey, EscapeClosesEachPanelOfTheMenu) {
  const BackCase cases[] = {
      {"Options Window/Content", [](Menu& m) { m.Press("Options"); }},
      {"Name Panel", [](Menu& m) { m.Press("Name Button"); }},
      {"Offline Notification", [](Menu& m) { m.Find("Offline Notification")->get_component<Window>()->Appear(); }},
      {"Daily Boss Window/Content",
       [](Menu& m) { m.Find("Daily Boss Schedule")->get_component<DailyBossSchedule>()->OpenDaily(true); }},
  };
  for (const BackCase& c : cases) {
    // A fresh scene per case, so a panel left open by one case cannot take the next one's Escape.
    Menu menu;
    c.open(menu);
    // Panels opened through a component have had no frames yet, unlike those opened by Press.
    menu.Step(60);
    ASSERT_TRUE(menu.Shown(c.panel)) << c.panel;
    menu.Back();
    EXPECT_FALSE(menu.Shown(c.panel)) << c.panel;
    EXPECT_TRUE(menu.Shown("Boss Fight Menu")) << c.panel << ": the menu stays";
  }
}

TEST(BackKey, EscapeClosesOnlyTheTopmostPanel) {
  Menu menu;
  menu.Press("Options");
  // Opened second, so it lies over the options and must be the first to close.
  menu.Find("Offline Notification")->get_component<Window>()->Appear();
  menu.Step(60);
  menu.Back();
  EXPECT_FALSE(menu.Shown("Offline Notification"));
  EXPECT_TRUE(menu.Shown("Options Window/Content")) << "one press, one panel";
  menu.Back();
  EXPECT_FALSE(menu.Shown("Options Window/Content"));
}

TEST(MainScene, TheMenusNoticesAndEventsStayOffTheMatch) {
  Menu menu;
  menu.Press("Normal");
  menu.Press("Red Ready");
  menu.Press("Blue Ready");
  // As when the start-up chain fails or a reward arrives during the match.
  menu.Find("Offline Notification")->get_component<Window>()->Appear();
  menu.Find("Weekly Reward")->get_component<Window>()->Appear();
  // This sets the object's own flag; Shown asks for the whole parent chain, so an inactive
  // ancestor still hides it.
  menu.Find("Halloween Decor")->set_active(true);
  menu.Step(60);
  EXPECT_FALSE(menu.Shown("Offline Notification"));
  EXPECT_FALSE(menu.Shown("Weekly Reward"));
  EXPECT_FALSE(menu.Shown("Halloween Decor"));
}

TEST(BackKey, EscapePausesAMatchAndResumesIt) {
  Menu menu;
  menu.Press("Normal");
  menu.Press("Red Ready");
  menu.Press("Blue Ready");
  // Four seconds at 60 frames each, so the match is under way before Escape is tried.
  menu.Step(240);
  ASSERT_FALSE(menu.Shown("Pause Window/Content"));
  menu.Back();
  EXPECT_TRUE(menu.Shown("Pause Window/Content"));
  // The pause stops scaled time, yet the next Back must still get through while the scale is 0.
  EXPECT_FLOAT_EQ(menu.world.time().time_scale, 0.0f);
  menu.Back();
  EXPECT_FALSE(menu.Shown("Pause Window/Content"));
}

// An end screen's only way on is its menu button: the back key takes it,
// after a defeat (with or without the revive offer) as after a versus win.
TEST(BackKey, EscapeLeavesTheEndScreensForTheMenu) {
  for (const bool revived : {false, true}) {
    SCOPED_TRACE(revived ? "second defeat, no revive" : "first defeat, revive offered");
    Menu menu;
    menu.Press("Normal");
    menu.Press("Red Ready");
    menu.Press("Blue Ready");
    menu.Step(240);
    BossFightManager* mode = BossFightManager::Instance();
    ASSERT_NE(mode, nullptr);
    // Three hits bring the defeat, and 300 frames give its screen five seconds to appear.
    auto lose = [&] {
      for (int i = 0; i < 3; ++i) mode->PlayerHit(false);
      menu.Step(300);
    };
    lose();
    if (revived) {
      mode->RevivedByAD();
      menu.Step(60);
      lose();
    }
    ASSERT_TRUE(menu.Shown("Defeat Screen/Content"));
    EXPECT_TRUE(menu.Shown(revived ? "Defeat Screen/No Revive Screen" : "Defeat Screen/Revive Screen"));
    menu.Back();
    EXPECT_FALSE(menu.Shown("Defeat Screen/Content"));
    EXPECT_TRUE(menu.Shown("Boss Fight Menu")) << "a fresh menu";
    // The same key pauses a running match, so the press that leaves the end screen must not open
    // the pause window too.
    EXPECT_FALSE(menu.Shown("Pause Window/Content"));
  }
}

// The name panel opens with its field taking the keyboard, as the redeem box does.
TEST(MainScene, TheNamePanelOpensReadyForTyping) {
  Menu menu;
  menu.Press("Name Button");
  kv::GameObject* panel = menu.Find("Name Panel");
  ASSERT_NE(panel, nullptr);
  kv::InputField* field = nullptr;
  // The field is found by its component, and hidden ones are skipped.
  for (const auto& o : menu.world.objects())
    if (o && o->active_in_hierarchy() && below(o.get(), panel))
      if (auto* f = o->get_component<kv::InputField>()) field = f;
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->is_focused());
  // No tap on the field comes first, so the text arrives only if opening the panel gave it the
  // focus.
  kv::Input::ensure(menu.world).queue_text("Pilot7");
  menu.Step(2);
  EXPECT_EQ(field->text(), "Pilot7");
}

}  // namespace
