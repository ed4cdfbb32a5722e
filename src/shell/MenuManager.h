#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"
#include "engine/text.h"

class BackButton;

enum class MenuState : int {
  ShopState = 0,
  SpaceshipCreationState = 1,
  BossFightState = 2,
  ArenaState = 3,
  LeaderboardsState = 4,
};
inline constexpr int kMenuStates = 5;

// One button of the bottom bar: grows, rises and shows its title while its
// screen is the current one.
class BottomBarMenu : public kv::Component {
 public:
  MenuState menuState = MenuState::BossFightState;
  kv::Ref<kv::Text> title;
  kv::Ref<kv::GameObject> menu;
  glm::vec3 activeScale{0.983f, 0.983f, 1.0f};
  glm::vec3 inactiveScale{0.834f, 0.834f, 1.0f};
  float activeY = 0.51f;
  float inactiveY = 0.0f;
  bool isActive = true;
  glm::vec3 targetScale{0.834f, 0.834f, 1.0f};
  float targetY = 0.0f;
  float scaleSpeed = 5.0f;
  float transitionSpeed = 5.0f;
  kv::Ref<kv::Animator> myAnimator;
  // Canvas units per unit of `activeY`/`inactiveY`.
  float unitSize = 1.0f;

  void Activate();
  void Deactivate();

 protected:
  void start() override;
  void update() override;
};

// The carousel of the menu's five screens side by side: the current one
// slides to the middle, the others keep their spacing, and a screen far off
// to the side is switched off.
class MenuManager : public kv::SceneSingleton<MenuManager> {
 public:
  static constexpr float kSpacing = 26.4f;
  static constexpr float kHideDistance = 25.0f;

  MenuState currentState = MenuState::BossFightState;
  // By state; positions are in carousel units, `unitSize` canvas units each.
  std::array<kv::Ref<kv::GameObject>, kMenuStates> menus;
  std::array<glm::vec3, kMenuStates> defaultPositions{};
  std::array<glm::vec3, kMenuStates> targets{};
  std::vector<kv::Ref<BottomBarMenu>> bottomBarMenus;
  kv::Ref<kv::GameObject> bottomBar;  // shown while the current screen is
  float transitionSpeed = 5.0f;
  float unitSize = 1.0f;

  MenuManager();

  void ChangeMenu(MenuState newState);
  void ResetMenus();
  void OpenShop() { ChangeMenu(MenuState::ShopState); }
  void OpenSpaceshipCreation() { ChangeMenu(MenuState::SpaceshipCreationState); }
  void OpenBossFight() { ChangeMenu(MenuState::BossFightState); }
  void OpenArena() { ChangeMenu(MenuState::ArenaState); }
  void OpenLeaderboards() { ChangeMenu(MenuState::LeaderboardsState); }

  // A screen's position in carousel units.
  glm::vec3 Position(MenuState state) const;
  // Whether a menu screen is shown and takes keys (no match hides it).
  bool CurrentShown() const;

 protected:
  void start() override;
  void update() override;

 private:
  void MenuKeys();
};

// The back key on the menu's screens: with nothing of a `BackButton` shown,
// it presses `escapeButton` (the exit prompt). `ExitApp` quits.
class ExitApplication : public kv::Component {
 public:
  std::vector<kv::Ref<kv::GameObject>> menus;  // any one shown
  kv::Ref<kv::Button> escapeButton;
  std::vector<kv::Ref<BackButton>> backButtons;  // the scene's sub-screens

  void ExitApp();

 protected:
  void update() override;
};
