#pragma once

#include <array>
#include <cmath>

#include "shell/MenuManager.h"

// What the bots check on their way through the menu's carousel.
namespace menu_steps {

// The notices a returning player answers before anything else.
inline constexpr std::array<const char*, 2> kStartNotices = {"Update OK", "Rate Later"};

// The arena screen is the current one (it stays locked before five boss fights).
inline bool ArenaCurrent() {
  const MenuManager* menus = MenuManager::Instance();
  return menus != nullptr && menus->currentState == MenuState::ArenaState;
}

// The arena screen has slid into place, so that its buttons take presses.
inline bool ArenaSettled() {
  constexpr float kSettled = 0.5f;  // carousel units from the middle
  const MenuManager* menus = MenuManager::Instance();
  return menus == nullptr || std::abs(menus->Position(MenuState::ArenaState).x) < kSettled;
}

// `state` is the current screen and has slid into place.
inline bool Settled(MenuState state) {
  constexpr float kSettled = 0.5f;  // carousel units from the middle
  const MenuManager* menus = MenuManager::Instance();
  return menus == nullptr || (menus->currentState == state && std::abs(menus->Position(state).x) < kSettled);
}

}  // namespace menu_steps
