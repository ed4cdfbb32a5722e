// The menu carousel on its own: where the five screens are sent by each
// change, how they slide and switch off, and how the bar's buttons follow.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/text.h"
#include "engine/world.h"
#include "shell/BottomBarMenu.h"
#include "shell/MenuManager.h"

namespace {

// One frame at 60 frames a second. The expected slide distances below depend on this step.
constexpr float kDt = 1.0f / 60.0f;

// The fixture builds five screens and five bar buttons, indexed by MenuState, and joins them to
// one MenuManager. Targets are where the screens are being sent and change at once, while
// positions follow frame by frame, so the tests check the two separately.
class Carousel : public ::testing::Test {
 protected:
  kv::World world;
  kv::World::Scope scope{world};
  MenuManager* menus = nullptr;
  std::array<kv::GameObject*, kMenuStates> screens{};
  std::array<BottomBarMenu*, kMenuStates> bar{};

  void SetUp() override {
    // The manager and the buttons wake when this scope closes at the end of SetUp, so every
    // reference between them is already set.
    kv::World::BuildScope build(world);
    menus = world.create_object("Menu Manager")->add_component<MenuManager>();
    kv::GameObject* barRoot = world.create_object("Bar");
    for (int i = 0; i < kMenuStates; ++i) {
      const auto state = static_cast<MenuState>(i);
      screens[i] = world.create_object("Screen " + std::to_string(i));
      kv::GameObject* b = world.create_object("Bar Button " + std::to_string(i), barRoot);
      // This is the size of a button that isn't chosen. The chosen one grows to 0.983.
      b->transform().set_local_scale({0.834f, 0.834f, 1.0f});
      auto* button = b->add_component<BottomBarMenu>();
      button->menuState = state;
      // Just one button starts active, and it has to match the screen the manager starts on.
      button->isActive = state == MenuState::BossFightState;
      button->menu = screens[i];
      button->title = world.create_object("Title", b)->add_component<kv::Text>();
      // Titles and animators all start off, so the ones found on later were switched on by the bar
      // itself.
      button->title->game_object().set_active(false);
      button->myAnimator = b->add_component<kv::Animator>();
      button->myAnimator->set_enabled(false);
      menus->bottomBarMenus.emplace_back(button);
      bar[i] = button;
    }
    // The screens are assigned in the order of the enum values, which the index-based checks rely
    // on.
    menus->shopMenu = screens[0];
    menus->spaceshipCreationMenu = screens[1];
    menus->bossfightMenu = screens[2];
    menus->arenaMenu = screens[3];
    menus->leaderboardsMenu = screens[4];
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world.step(kDt);
  }
  std::array<float, kMenuStates> Targets() const {
    std::array<float, kMenuStates> xs{};
    for (int i = 0; i < kMenuStates; ++i) xs[i] = menus->Target(static_cast<MenuState>(i)).x;
    return xs;
  }
  // The x values get a tolerance for float rounding, while y and z must be exactly 0, as the
  // carousel moves sideways only.
  void ExpectTargets(const std::array<float, kMenuStates>& want) const {
    const std::array<float, kMenuStates> got = Targets();
    for (int i = 0; i < kMenuStates; ++i) {
      EXPECT_NEAR(got[i], want[i], 1e-4f) << "screen " << i;
      EXPECT_EQ(menus->Target(static_cast<MenuState>(i)).y, 0.0f);
      EXPECT_EQ(menus->Target(static_cast<MenuState>(i)).z, 0.0f);
    }
  }
};

TEST_F(Carousel, StartsOnTheBossFightScreenWithOnlyItShown) {
  Step(1);
  EXPECT_EQ(menus->currentState, MenuState::BossFightState);
  // Neighbouring screens are 26.4 units apart, so two places to the left of the centre is -52.8.
  ExpectTargets({-52.8f, -26.4f, 0.0f, 26.4f, 52.8f});
  for (int i = 0; i < kMenuStates; ++i) EXPECT_EQ(screens[i]->active_self(), i == 2) << i;
  EXPECT_TRUE(bar[2]->title->game_object().active_self());
  EXPECT_TRUE(bar[2]->myAnimator->enabled());
  EXPECT_FALSE(bar[0]->title->game_object().active_self());
}

TEST_F(Carousel, OpeningTheShopSlidesTheBossFightScreenAwayAndGrowsTheShopsButton) {
  Step(1);
  menus->OpenShop();
  // Bringing the shop from -52.8 to 0 moves every target by +52.8, so the last screen goes from
  // 52.8 to 105.6.
  ExpectTargets({0.0f, 26.4f, 52.8f, 79.2f, 105.6f});
  EXPECT_EQ(menus->currentState, MenuState::ShopState);
  // The old and the new screen show while they slide; the rest stay off.
  EXPECT_TRUE(screens[0]->active_self());
  EXPECT_TRUE(screens[2]->active_self());
  EXPECT_FALSE(screens[1]->active_self());

  // The boss-fight screen stays on up to 25 units away, then switches off.
  float lastX = 0.0f;
  int frames = 0;
  // The loop keeps the position from before each frame, so lastX is the last place where the
  // screen was still shown. The limit of 600 frames stops a screen that never hides from hanging
  // the test.
  while (screens[2]->active_self() && frames < 600) {
    lastX = menus->Position(MenuState::BossFightState).x;
    Step(1);
    ++frames;
  }
  ASSERT_FALSE(screens[2]->active_self()) << "still on after 10 s";
  EXPECT_LE(lastX, MenuManager::kHideDistance);
  // After 7 frames the screen is at about 24.1 and after 8 at about 26.5, so it passes the 25-unit
  // limit in the eighth frame.
  EXPECT_GT(menus->Position(MenuState::BossFightState).x, MenuManager::kHideDistance);
  // At 60 frames a second a twelfth of the way is covered per frame.
  EXPECT_NEAR(menus->Position(MenuState::BossFightState).x, 52.8f * (1.0f - std::pow(11.0f / 12.0f, frames)), 1e-3f);
  EXPECT_LT(frames, 12) << "a quick slide";
  EXPECT_TRUE(screens[0]->active_self());

  // Each frame leaves 11/12 of the remaining distance, so the end is approached but never quite
  // reached. After these 3 seconds the rest is far below the tolerance.
  Step(180);
  EXPECT_NEAR(menus->Position(MenuState::ShopState).x, 0.0f, 1e-3f);
  const glm::vec3 shop = bar[0]->game_object().transform().local_scale();
  EXPECT_NEAR(shop.x, 0.983f, 1e-3f);
  EXPECT_NEAR(shop.y, 0.983f, 1e-3f);
  // The chosen button also rises by 0.51, and the one left behind sinks back to 0.
  EXPECT_NEAR(bar[0]->game_object().transform().local_position().y, 0.51f, 1e-3f);
  EXPECT_TRUE(bar[0]->title->game_object().active_self());
  EXPECT_TRUE(bar[0]->myAnimator->enabled());
  EXPECT_NEAR(bar[2]->game_object().transform().local_scale().x, 0.834f, 1e-3f);
  EXPECT_NEAR(bar[2]->game_object().transform().local_position().y, 0.0f, 1e-3f);
  EXPECT_FALSE(bar[2]->title->game_object().active_self());
  EXPECT_FALSE(bar[2]->myAnimator->enabled());
}

TEST_F(Carousel, TargetsAfterSeveralChangesAndAfterAReset) {
  Step(1);
  struct Change {
    // A pointer to a member function lets each row name the method to call along with its expected
    // result.
    void (MenuManager::*open)();
    MenuState state;
    std::array<float, kMenuStates> targets;
  };
  // Whatever was open before, screen i ends at (i - chosen) * 26.4. For the leaderboards, number
  // 4, the shop's target is (0 - 4) * 26.4 = -105.6.
  const Change changes[] = {
      {&MenuManager::OpenLeaderboards, MenuState::LeaderboardsState, {-105.6f, -79.2f, -52.8f, -26.4f, 0.0f}},
      {&MenuManager::OpenSpaceshipCreation, MenuState::SpaceshipCreationState, {-26.4f, 0.0f, 26.4f, 52.8f, 79.2f}},
      {&MenuManager::OpenArena, MenuState::ArenaState, {-79.2f, -52.8f, -26.4f, 0.0f, 26.4f}},
      {&MenuManager::OpenShop, MenuState::ShopState, {0.0f, 26.4f, 52.8f, 79.2f, 105.6f}},
      {&MenuManager::OpenBossFight, MenuState::BossFightState, {-52.8f, -26.4f, 0.0f, 26.4f, 52.8f}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(static_cast<int>(c.state));
    (menus->*c.open)();
    Step(3);  // changes mid-slide keep the spacing
    EXPECT_EQ(menus->currentState, c.state);
    ExpectTargets(c.targets);
  }

  menus->OpenArena();
  Step(240);
  EXPECT_NEAR(menus->Position(MenuState::ArenaState).x, 0.0f, 1e-3f);
  // The reset puts the boss-fight screen's target back at 0 and thereby sends the arena to 26.4.
  menus->ResetMenus();
  ExpectTargets({-52.8f, -26.4f, 0.0f, 26.4f, 52.8f});
  // Only the targets move back; the state and what is shown stay.
  EXPECT_EQ(menus->currentState, MenuState::ArenaState);
  Step(240);
  // This is beyond the 25-unit limit, so any screen but the current one would have been switched
  // off here.
  EXPECT_NEAR(menus->Position(MenuState::ArenaState).x, 26.4f, 1e-3f);
  EXPECT_TRUE(screens[3]->active_self()) << "the current screen never switches itself off";
  // The next change counts from the reset targets.
  menus->OpenShop();
  ExpectTargets({0.0f, 26.4f, 52.8f, 79.2f, 105.6f});
}

TEST_F(Carousel, ChoosingTheCurrentScreenAgainOnlyRestartsTheBar) {
  Step(1);
  menus->OpenArena();
  Step(240);
  const std::array<float, kMenuStates> before = Targets();
  // As if its idle animation had been stopped by something else.
  bar[3]->myAnimator->set_enabled(false);
  // A size between the two normal ones shows whether the second choice makes the button grow
  // again.
  bar[3]->game_object().transform().set_local_scale({0.9f, 0.9f, 1.0f});
  menus->OpenArena();
  // Choosing the current screen must not shift the targets a second time.
  ExpectTargets(before);
  EXPECT_TRUE(bar[3]->myAnimator->enabled());
  EXPECT_TRUE(screens[3]->active_self());
  EXPECT_FALSE(screens[2]->active_self());
  Step(240);
  EXPECT_NEAR(bar[3]->game_object().transform().local_scale().x, 0.983f, 1e-3f);
}

TEST_F(Carousel, SlidesOnRealTimeWhileTheMenuIsPaused) {
  // With the time scale at 0 no game time passes, so a slide that used scaled time would never
  // move.
  world.time().time_scale = 0.0f;
  Step(1);
  menus->OpenLeaderboards();
  Step(240);
  EXPECT_NEAR(menus->Position(MenuState::LeaderboardsState).x, 0.0f, 1e-3f);
  // Hiding the old screen has to work without game time too.
  EXPECT_FALSE(screens[2]->active_self());
}

}  // namespace
