#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "backend/GameEvent.h"

namespace kv {
class Button;
class GameObject;
class World;
}  // namespace kv
class DatabaseManager;
class EventManager;
class LeaderboardManager;
class PlayerNameSettingManager;
class WeeklyReward;

namespace korvane {

// The backend's part of the main scene, as built.
struct BackendScreens {
  DatabaseManager* database = nullptr;
  EventManager* events = nullptr;
  LeaderboardManager* leaderboard = nullptr;
  PlayerNameSettingManager* names = nullptr;
  WeeklyReward* weeklyReward = nullptr;
  kv::GameObject* leaderboardScreen = nullptr;  // hidden until opened
  kv::GameObject* namePanel = nullptr;          // hidden until opened
  kv::Button* openLeaderboard = nullptr;        // the menu's two buttons
  kv::Button* openNames = nullptr;
  kv::GameObject* indicators = nullptr;         // the connection indicators and the name
  kv::Button* leaderboardClose = nullptr;       // what the back key presses on each screen
  kv::Button* nameClose = nullptr;
  kv::GameObject* offlineNotice = nullptr;      // hidden until the start-up chain fails
  kv::Button* offlineOk = nullptr;
};

// The task chain of an event from data/events/<name>.json:
// {"tasks": [{"task": text, "key": stored key, "amount": int >= 1}, ...]}, at
// least three tasks; the last one ends the chain. Throws ContentError naming
// the file, the JSON path and what was expected.
std::vector<EventTask> LoadEventTasks(const std::filesystem::path& file);

// Builds the backend client, the seasonal events and their screens into the
// main scene under `canvas` (a full-screen canvas object): the connection
// indicators, a leaderboard screen with both tabs and the weekly winners, a
// name panel, the weekly reward window, the event decorations and task
// panels, and two menu buttons that open the screens. Call it inside the
// scene builder; data_dir holds offensive_words.txt and events/.
// Where the menu's part goes: the two buttons and the indicators under `menu`
// (the canvas when none) at `menuLayer` and at the given places; the screens,
// windows and task panels from `panelLayer` up. The event backgrounds stay
// behind everything.
struct BackendPlacement {
  kv::GameObject* menu = nullptr;
  int menuLayer = 20;
  int panelLayer = 40;
  glm::vec2 indicatorsAt{-330.0f, 880.0f};
  glm::vec2 leaderboardButtonAt{320.0f, 880.0f};
  glm::vec2 nameButtonAt{320.0f, 770.0f};
  // A screen of its own for the leaderboard (the menu's carousel): the board
  // is built on it at `boardsLayer` and shows with it, `boardsButton` (what
  // opens that screen) also fills it, and its Close button runs
  // `boardsClose`. Without one the board is a panel over the menu with a
  // button of its own.
  kv::GameObject* boardsScreen = nullptr;
  kv::Button* boardsButton = nullptr;
  int boardsLayer = 0;
  std::function<void()> boardsClose;
};

BackendScreens BuildBackendScreens(kv::World& world, kv::GameObject* canvas, const std::filesystem::path& data_dir,
                                   const BackendPlacement& placement = {});

}  // namespace korvane
