// The menu's carousel as the game builds it: the bar and the keys move
// between the five screens, the back key goes back and asks before
// quitting, the app manager's notices show when they should, and the
// carousel stays out of a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/LeaderboardManager.h"
#include "engine/draw_list.h"
#include "engine/drawable.h"
#include "engine/text.h"
#include "menu_fixture.h"
#include "core/Window.h"
#include "scenes/main_scene.h"
#include "shell/Manager.h"
#include "shell/MenuManager.h"
#include "core/Prefs.h"

namespace {

// Asks for the instance on each call, so it follows a new Menu or a scene reload. The pointer
// isn't checked, so a Menu must already exist.
MenuState Current() { return MenuManager::Instance()->currentState; }

// A player who has played the five boss fights that open the arena.
void ArenaOpen(kv::Store& store) { store.set_int("bossFight_Plays", 5); }

// The order has to match the numbers of MenuState, because the tests compare an index here with a
// state cast to int: shop 0, creation 1, boss fight 2, arena 3, leaderboards 4.
const char* const kScreens[] = {"Shop Menu", "Spaceship Creation Menu", "Boss Fight Menu", "Arena Menu",
                                "Leaderboards Menu"};

// One menu takes the whole walk. The store must have the arena open, since two of the moves end
// there.
TEST(CarouselScene, BarButtonsAndKeysReachEveryScreen) {
  Menu menu(ArenaOpen);
  ASSERT_NE(MenuManager::Instance(), nullptr);
  EXPECT_EQ(Current(), MenuState::BossFightState);
  for (int i = 0; i < kMenuStates; ++i) EXPECT_EQ(menu.Shown(kScreens[i]), i == 2) << kScreens[i];

  struct Move {
    std::function<void(Menu&)> act;
    MenuState state;
  };
  // Each row starts on the screen where the row before it ended, so the rows can't be reordered on
  // their own. By index the walk runs from 2 to 0, 0, 1, 4, 4, 3, 1, 3 and back to 2.
  const Move moves[] = {
      {[](Menu& m) { m.Press(korvane::buttons::kBarShop); }, MenuState::ShopState},
      {[](Menu& m) { m.Key(kv::Key::Left); }, MenuState::ShopState},  // no screen left of the shop
      {[](Menu& m) { m.Key(kv::Key::Right); }, MenuState::SpaceshipCreationState},
      {[](Menu& m) { m.Key(kv::Key::Num5); }, MenuState::LeaderboardsState},
      {[](Menu& m) { m.Key(kv::Key::Right); }, MenuState::LeaderboardsState},  // nor right of the boards
      {[](Menu& m) { m.Key(kv::Key::Left); }, MenuState::ArenaState},
      {[](Menu& m) { m.Press(korvane::buttons::kBarCreation); }, MenuState::SpaceshipCreationState},
      {[](Menu& m) { m.Key(kv::Key::Num4); }, MenuState::ArenaState},
      {[](Menu& m) { m.Key(kv::Key::Num3); }, MenuState::BossFightState},
  };
  for (const Move& move : moves) {
    move.act(menu);
    // The frames let the carousel settle, so the checks judge the screen it ends on and not the
    // moment of the press.
    menu.Step(60);
    const int want = static_cast<int>(move.state);
    EXPECT_EQ(static_cast<int>(Current()), want);
    // All five screens are checked, so one that stayed visible after the move would fail as surely
    // as one that didn't appear.
    for (int i = 0; i < kMenuStates; ++i) EXPECT_EQ(menu.Shown(kScreens[i]), i == want) << kScreens[i];
  }
}

// Where a finger (or the mouse) finds each bar button: the bar spans the
// canvas's bottom in five equal slots.
glm::vec2 BarSlot(int i) { return {(static_cast<float>(i) - 2.0f) * 216.0f, -890.0f}; }

TEST(CarouselScene, TapsOnTheBarMoveTheCarouselUnlessADialogCoversIt) {
  Menu menu(ArenaOpen);
  kv::Input& input = kv::Input::ensure(menu.world);
  // Starting from slot 2, each tap goes to a slot other than the current one, so a tap that did
  // nothing would be noticed. The last is slot 2 again, because only on the boss-fight screen does
  // the back key open the prompt needed below.
  for (int i : {0, 3, 4, 1, 2}) {
    input.tap(BarSlot(i));
    menu.Step(60);
    EXPECT_EQ(static_cast<int>(Current()), i) << "slot " << i;
  }
  menu.Back();
  ASSERT_TRUE(menu.Shown("Exit Window/Content"));
  // Slot 0 lies at x = (0 - 2) * 216 = -432. If the tap got through the prompt, the state would be
  // the shop.
  input.tap(BarSlot(0));
  menu.Step(60);
  EXPECT_EQ(Current(), MenuState::BossFightState) << "the prompt's shade takes the tap";
}

TEST(CarouselScene, BackKeyFromEveryScreenAndTheQuitPrompt) {
  // Num3 is left out because it leads to the boss-fight screen, the one the back key returns to.
  for (const kv::Key key : {kv::Key::Num1, kv::Key::Num2, kv::Key::Num4, kv::Key::Num5}) {
    Menu menu(ArenaOpen);
    menu.Key(key);
    // Without this check the next one would pass even if the number key had done nothing.
    ASSERT_NE(Current(), MenuState::BossFightState);
    menu.Back();
    EXPECT_EQ(Current(), MenuState::BossFightState) << kv::key_name(key);
    EXPECT_FALSE(menu.Shown("Exit Window/Content")) << "one press, one step back";
    EXPECT_FALSE(menu.world.quit_requested());
  }

  // The rest is one sequence on one menu: the back key opens the prompt, and back, No and Yes
  // answer it in turn. The first two must close it again, or the next back press would close it
  // instead of opening it.
  Menu menu;
  menu.Back();
  ASSERT_TRUE(menu.Shown("Exit Window/Content")) << "the boss-fight screen asks before quitting";
  menu.Key(kv::Key::Num1);
  EXPECT_EQ(Current(), MenuState::BossFightState) << "the prompt holds the carousel";
  menu.Back();
  EXPECT_FALSE(menu.Shown("Exit Window/Content")) << "back again stays in the game";
  EXPECT_FALSE(menu.world.quit_requested());
  menu.Back();
  menu.Press(korvane::buttons::kExitNo);
  EXPECT_FALSE(menu.Shown("Exit Window/Content"));
  EXPECT_FALSE(menu.world.quit_requested());
  menu.Back();
  menu.Press(korvane::buttons::kExitYes);
  EXPECT_TRUE(menu.world.quit_requested());
}

TEST(CarouselScene, WhatIsOpenOverAScreenTakesTheKeysFirst) {
  struct Case {
    const char* panel;
    std::function<void(Menu&)> open;
  };
  // The first two panels open by their buttons; the notification is made to appear directly
  // through its Window.
  const Case cases[] = {
      {"Options Window/Content", [](Menu& m) { m.Press("Options"); }},
      {"Name Panel", [](Menu& m) { m.Press("Name Button"); }},
      {"Offline Notification", [](Menu& m) { m.Find("Offline Notification")->get_component<Window>()->Appear(); }},
  };
  for (const Case& c : cases) {
    Menu menu;
    c.open(menu);
    menu.Step(30);
    ASSERT_TRUE(menu.Shown(c.panel)) << c.panel;
    // If both keys got through, Num1 would go to screen 0 and Right on to 1, so the state would no
    // longer be the boss fight's 2.
    menu.Key(kv::Key::Num1);
    menu.Key(kv::Key::Right);
    EXPECT_EQ(Current(), MenuState::BossFightState) << c.panel;
    // Nor does a press that reaches the bar under the panel's shade.
    kv::Input::ensure(menu.world).press_button(korvane::buttons::kBarShop);
    // The press was handed to the input, so frames must run before any effect of it could show.
    menu.Step(30);
    EXPECT_EQ(Current(), MenuState::BossFightState) << c.panel;
  }
}

TEST(CarouselScene, TheLeaderboardsScreenHoldsTheBoardAndAsksForItWhenOpened) {
  Menu menu;
  // Find reaches the board while its screen is still hidden. The pointer is kept for the whole
  // test, which holds because the scene isn't reloaded.
  LeaderboardManager* board = menu.Find("Leaderboard Screen")->get_component<LeaderboardManager>();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(menu.Shown("Leaderboard Screen"));
  // Checked before the press, so that the change to false below can only come from opening the
  // screen.
  EXPECT_TRUE(board->firstOpen);
  menu.Press(korvane::buttons::kBarLeaderboards);
  // The path names the parent as well, so this also checks that the board sits inside the
  // carousel's leaderboards screen.
  EXPECT_TRUE(menu.Shown("Leaderboards Menu/Leaderboard Screen"));
  EXPECT_FALSE(board->firstOpen) << "opening the screen asks for the board";
  // This menu runs without a backend, which never answers.
  ASSERT_TRUE(menu.Shown("Leaderboard Screen/Refreshing"));
  EXPECT_EQ(menu.Find("Leaderboard Screen/Refreshing")->get_component<kv::Text>()->text, "Offline: no scores");
  menu.Press("Close");
  EXPECT_EQ(Current(), MenuState::BossFightState);
  EXPECT_FALSE(menu.Shown("Leaderboard Screen"));
}

TEST(CarouselScene, AMatchHidesTheBarAndKeepsItsKeys) {
  Menu menu;
  ASSERT_TRUE(menu.Shown("Bottom Bar"));
  menu.Press("Normal");
  EXPECT_FALSE(menu.Shown("Bottom Bar")) << "the selection has the screen";
  menu.Press("Red Ready");
  menu.Press("Blue Ready");
  menu.Step(120);
  // If the carousel heard these keys, Num1 and then Num5 would leave it on the leaderboards, index
  // 4.
  for (const kv::Key key : {kv::Key::Left, kv::Key::Right, kv::Key::Num1, kv::Key::Num5}) menu.Key(key);
  EXPECT_EQ(Current(), MenuState::BossFightState);
  EXPECT_FALSE(menu.Shown("Bottom Bar"));
  EXPECT_FALSE(menu.Shown("Shop Menu"));
  EXPECT_FALSE(menu.Shown("Leaderboards Menu"));
}

TEST(CarouselScene, TheUpdateNoticeShowsUntilReadAndTheRatingPromptAfterPlay) {
  // The notice counts as unread when the store lacks this key, so it is removed before the menu
  // starts.
  Menu first([](kv::Store& store) { store.remove("Update_1.0"); });
  EXPECT_TRUE(first.Shown("Update Window/Content")) << "a version not yet read";
  Manager* manager = Manager::Instance();
  EXPECT_EQ(manager->versionText->text, "Ver 1.0");
  EXPECT_EQ(manager->versionTextUpdate->text, "Ver 1.0");
  EXPECT_FALSE(first.Shown("Rate Window/Content"));
  first.Key(kv::Key::Num1);
  EXPECT_EQ(Current(), MenuState::BossFightState) << "the notice holds the carousel";
  first.Press(korvane::buttons::kUpdateOk);
  EXPECT_FALSE(first.Shown("Update Window/Content"));
  EXPECT_EQ(Prefs::GetInt("Update_1.0"), 1);
  // The reload happens at the end of a frame, so steps are needed before the new scene can be
  // checked. The store outlives it, and with it the 1 that marks the notice as read.
  first.world.load_scene(1);
  first.Step(3);
  EXPECT_FALSE(first.Shown("Update Window/Content")) << "read once, never again";

  // The rating prompt: more than six menu visits, and one after play in this run.
  Menu rated([](kv::Store& store) {
    store.set_int("menuOpens", 6);  // this start makes it 7
    store.set_int("previous_gametime", 40);
  });
  EXPECT_TRUE(rated.Shown("Rate Window/Content"));
  rated.Step(60);  // its buttons answer once it has come in
  rated.Back();
  EXPECT_FALSE(rated.Shown("Rate Window/Content")) << "the back key says no thanks";
  EXPECT_EQ(Prefs::GetInt("RateUs"), 1);
  EXPECT_FALSE(rated.Shown("Exit Window/Content"));

  // Both at once: the prompt on top closes first.
  Menu both([](kv::Store& store) {
    store.remove("Update_1.0");
    store.set_int("menuOpens", 9);
    store.set_int("previous_gametime", 40);
  });
  both.Step(60);
  ASSERT_TRUE(both.Shown("Update Window/Content"));
  ASSERT_TRUE(both.Shown("Rate Window/Content"));
  {
    // The items come in draw order, a later one over an earlier one. If the notice's last item
    // were 8 and the prompt's first 9, the whole prompt would lie above the whole notice.
    std::vector<kv::DrawItem> items;
    kv::DrawList::collect(both.world, items);
    int lastUpdate = -1, firstRate = -1;
    kv::GameObject* update = both.Find("Update Window");
    kv::GameObject* rate = both.Find("Rate Window");
    // An item belongs to some object inside a window, so the loop climbs through the parents to
    // find which window that is.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      for (const kv::GameObject* o = &items[static_cast<std::size_t>(i)].drawable->game_object(); o != nullptr;
           o = o->parent()) {
        if (o == update) lastUpdate = i;
        // Only the first match is kept here, while lastUpdate is overwritten until the last one.
        if (o == rate && firstRate < 0) firstRate = i;
      }
    EXPECT_GT(firstRate, lastUpdate) << "the prompt draws over the notice";
  }
  // Each back press closes one window, and neither may fall through to the quit prompt.
  both.Back();
  EXPECT_FALSE(both.Shown("Rate Window/Content"));
  EXPECT_TRUE(both.Shown("Update Window/Content"));
  both.Back();
  EXPECT_FALSE(both.Shown("Update Window/Content"));
  EXPECT_FALSE(both.Shown("Exit Window/Content"));

  // The other side of the limit: 5 visits and this start make 6, which isn't more than six. The
  // play time is the same 40 as above, so only the count can hold the prompt back.
  Menu early([](kv::Store& store) {
    store.set_int("menuOpens", 5);
    store.set_int("previous_gametime", 40);
  });
  EXPECT_FALSE(early.Shown("Rate Window/Content"));
}

}  // namespace
