#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "scenes/backend_screens.h"
#include "scenes/ui/kit.h"

namespace kv {
class Text;
}  // namespace kv
class LeaderboardWeeklyManager;

// The builders of the backend's part of the main scene, called in this
// order by BuildBackendScreens.
namespace korvane::backend_screens {

// The one-line warning of the backend, on Red's half: shows a message for
// two seconds of real time. The returned action shows it while it lives.
std::function<void(const std::string&)> BuildWarning(const ui::Kit& ui, kv::GameObject* canvas);

// The connection indicators and the player's name, on the menu.
struct Indicators {
  kv::GameObject* root = nullptr;
  kv::GameObject* connection = nullptr;      // holds the name, shown once there is one or once online
  kv::GameObject* noConnection = nullptr;    // the red dot of an unnamed offline player
  kv::GameObject* onlyName = nullptr;        // the offline note
  kv::GameObject* nameConnection = nullptr;  // the green online note
  kv::Text* playerName = nullptr;
};
Indicators BuildIndicators(const ui::Kit& ui, kv::GameObject* menu, glm::vec2 at);

// The offline notice, shown once per installation, and its OK button. It
// belongs to the menu (`parent`), so it never covers a match.
struct Notice {
  Window* window = nullptr;
  kv::Button* ok = nullptr;
};
Notice BuildOfflineNotice(const ui::Kit& ui, kv::GameObject* parent);

// The weekly reward window, on the menu like the notice.
WeeklyReward* BuildWeeklyReward(const ui::Kit& ui, kv::GameObject* parent);

// The name panel; its bad words come from data_dir/offensive_words.txt.
// Its close button is named "Close".
PlayerNameSettingManager* BuildNamePanel(const ui::Kit& ui, kv::GameObject* canvas,
                                         const std::filesystem::path& data_dir);

// The leaderboard screen with both tabs, and the weekly winners over it.
struct Leaderboards {
  LeaderboardManager* board = nullptr;
  LeaderboardWeeklyManager* weekly = nullptr;
};
// Built hidden as a panel over `parent`, unless `onScreen` (then it shows
// with its parent, and Close runs `close`).
Leaderboards BuildLeaderboardScreen(const ui::Kit& ui, kv::GameObject* parent, bool onScreen = false,
                                    std::function<void()> close = {});

// The menu's two buttons that open the leaderboard and the name panel (the
// leaderboard's is the placement's `boardsButton` when it has a screen).
void BuildMenuButtons(const ui::Kit& ui, const BackendPlacement& placement, kv::GameObject* menu,
                      BackendScreens& screens);

// The seasonal events and the manager that tells which one runs, on the
// canvas; their decorations and task panels on the menu.
EventManager* BuildEvents(const ui::Kit& ui, kv::GameObject* canvas, kv::GameObject* menu,
                          const std::filesystem::path& data_dir);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace korvane::backend_screens
