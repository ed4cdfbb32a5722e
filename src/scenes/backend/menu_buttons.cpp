/*
 * Wires the menu's buttons to the leaderboard and the name panel. The screens and their managers
 * must already be stored in BackendScreens, because the click actions are bound to those pointers
 * here; the buttons themselves are written back into the same struct.
 */
#include "backend/LeaderboardManager.h"
#include "backend/PlayerNameSettingManager.h"
#include "engine/button.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"

namespace korvane::backend_screens {

namespace {

// Opens a screen and has its manager fill it.
template <class Manager>
std::function<void()> Opens(kv::GameObject* screen, Manager* manager, void (Manager::*fill)()) {
  const std::function<void()> show = ui::Shows(screen, true);
  const std::function<void()> filled = ui::Calls(manager, fill);
  return [show, filled] {
    // Showing comes first: both managers sit on the very object being shown, so it is active by
    // the time the fill method runs.
    show();
    filled();
  };
}

}  // namespace

void BuildMenuButtons(const ui::Kit& ui, const BackendPlacement& placement, kv::GameObject* menu,
                      BackendScreens& screens) {
  // A leaderboard with its own screen gets no new button. The given one just gains a listener that
  // fills the board, and opening the screen is left to whatever that button already does. It may
  // be null, and then openLeaderboard is null too.
  if (placement.boardsScreen != nullptr) {
    screens.openLeaderboard = placement.boardsButton;
    if (placement.boardsButton != nullptr)
      placement.boardsButton->on_click.add_listener(ui::Calls(screens.leaderboard, &LeaderboardManager::InvokeAllTime));
  } else {
    screens.openLeaderboard = ui.PanelButton(
        "Leaderboard Button", menu, placement.leaderboardButtonAt, {380, 96}, "LEADERBOARD", ui::kPanelEdge,
        Opens(screens.leaderboardScreen, screens.leaderboard, &LeaderboardManager::InvokeAllTime), 36);
  }
  screens.openNames = ui.PanelButton("Name Button", menu, placement.nameButtonAt, {380, 96}, "NAME", ui::kPanelEdge,
                                     Opens(screens.namePanel, screens.names, &PlayerNameSettingManager::ShowSettings));
}

}  // namespace korvane::backend_screens
