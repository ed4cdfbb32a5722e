#pragma once

#include <array>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/canvas_group.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

class BottomBarMenu;

enum class MenuState : int {
  ShopState = 0,
  SpaceshipCreationState = 1,
  BossFightState = 2,
  ArenaState = 3,
  LeaderboardsState = 4,
};
inline constexpr int kMenuStates = 5;

// The carousel of the menu's five screens side by side: the chosen one
// slides to the middle, the others keep their spacing, and a screen that
// lies far off to the side is switched off. Positions are in carousel units
// (`unitSize` canvas units each); the bar's buttons call the Open operations.
class MenuManager : public kv::SceneSingleton<MenuManager> {
 public:
  static constexpr float kHideDistance = 25.0f;

  MenuState currentState = MenuState::BossFightState;
  kv::Ref<kv::GameObject> shopMenu;
  kv::Ref<kv::GameObject> spaceshipCreationMenu;
  kv::Ref<kv::GameObject> bossfightMenu;
  kv::Ref<kv::GameObject> arenaMenu;
  kv::Ref<kv::GameObject> leaderboardsMenu;
  glm::vec3 shopDefaultPosition{-52.8f, 0.0f, 0.0f};
  glm::vec3 spaceshipCreationDefaultPosition{-26.4f, 0.0f, 0.0f};
  glm::vec3 bossfightDefaultPosition{0.0f, 0.0f, 0.0f};
  glm::vec3 arenaDefaultPosition{26.4f, 0.0f, 0.0f};
  glm::vec3 leaderboardsDefaultPosition{52.8f, 0.0f, 0.0f};
  glm::vec3 shopPosition = shopDefaultPosition;
  glm::vec3 spaceshipCreationPosition = spaceshipCreationDefaultPosition;
  glm::vec3 bossfightPosition = bossfightDefaultPosition;
  glm::vec3 arenaPosition = arenaDefaultPosition;
  glm::vec3 leaderboardsPosition = leaderboardsDefaultPosition;
  float transitionSpeed = 5.0f;
  std::vector<kv::Ref<BottomBarMenu>> bottomBarMenus;

  float unitSize = 1.0f;
  // The bar: shown while the current screen is (a match hides both), and
  // taking no keys while one of `overlays` (the dialogs over the menu) is
  // shown or a text field has the keyboard.
  kv::Ref<kv::GameObject> bottomBar;
  kv::Ref<kv::CanvasGroup> bottomBarGroup;
  std::vector<kv::Ref<kv::GameObject>> overlays;

  void ChangeMenu(MenuState newState);
  void ResetMenus();
  void OpenShop() { ChangeMenu(MenuState::ShopState); }
  void OpenSpaceshipCreation() { ChangeMenu(MenuState::SpaceshipCreationState); }
  void OpenBossFight() { ChangeMenu(MenuState::BossFightState); }
  void OpenArena() { ChangeMenu(MenuState::ArenaState); }
  void OpenLeaderboards() { ChangeMenu(MenuState::LeaderboardsState); }

  kv::GameObject* Menu(MenuState state) const;
  const glm::vec3& DefaultPosition(MenuState state) const;
  const glm::vec3& Target(MenuState state) const;
  // Where a screen stands now, in carousel units.
  glm::vec3 Position(MenuState state) const;
  // The current screen is shown and no dialog covers it.
  bool TakesKeys() const;

 protected:
  void start() override;
  void update() override;

 private:
  glm::vec3& TargetRef(MenuState state);
  void MenuKeys();
};
