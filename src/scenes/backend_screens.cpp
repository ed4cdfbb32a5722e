/*
 * Assembles the backend's part of the main scene and loads the task lists of the events.
 * BuildBackendScreens makes the indicators, windows, name panel and leaderboard first, then the
 * menu buttons and events that need them, and finally the database client, which is linked to the
 * screens in both directions. LoadEventTasks turns a JSON file into a checked task chain and
 * reports bad content as a ContentError. ReadFile is shared with the name panel.
 */
#include "scenes/backend_screens.h"

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/DatabaseManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardWeeklyManager.h"
#include "backend/PlayerNameSettingManager.h"
#include "backend/WeeklyReward.h"
#include "engine/button.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"
#include "scenes/match_content.h"

namespace korvane {

namespace backend_screens {

// An unopenable file and an empty one both give an empty string, and callers treat that as a
// failure. Binary mode keeps the bytes as stored, with no line-end conversion.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace backend_screens

using backend_screens::ReadFile;

std::vector<EventTask> LoadEventTasks(const std::filesystem::path& file) {
  const std::string name = file.string();
  const auto fail = [&](const std::string& path, const std::string& what) -> ContentError {
    return ContentError(name + ": " + path + ": expected " + what);
  };
  const std::string text = ReadFile(file);
  if (text.empty()) throw ContentError(name + ": cannot be read");
  // The last argument turns parse exceptions off; malformed text gives a discarded value instead,
  // so it can be reported as a ContentError like the other mistakes.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) throw fail("$", "a JSON document");
  // The order matters: contains is asked before the key is indexed, since operator[] on a const
  // json object requires the key to exist.
  if (!json.is_object() || !json.contains("tasks") || !json["tasks"].is_array())
    throw fail("$.tasks", "an array of tasks");
  const nlohmann::json& list = json["tasks"];
  if (list.size() < 3) throw fail("$.tasks", "at least three tasks");
  std::vector<EventTask> tasks;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = "$.tasks[" + std::to_string(i) + "]";
    const nlohmann::json& t = list[i];
    if (!t.is_object()) throw fail(at, "an object");
    if (!t.contains("task") || !t["task"].is_string()) throw fail(at + ".task", "a text");
    // The text of a task may be empty, but its key may not.
    if (!t.contains("key") || !t["key"].is_string() || t["key"].get<std::string>().empty())
      throw fail(at + ".key", "a stored key");
    EventTask task;
    task.task = t["task"].get<std::string>();
    task.taskPlayerPref = t["key"].get<std::string>();
    if (t.contains("amount")) {
      // The range is checked as long long before the value is narrowed to int, so 3000000000 is
      // refused rather than cut down. A value written as 5.0 is refused too, because it is not
      // stored as an integer. Without an amount the task keeps the default of EventTask.
      if (!t["amount"].is_number_integer() || t["amount"].get<long long>() < 1 ||
          t["amount"].get<long long>() > 1000000)
        throw fail(at + ".amount", "an integer from 1 to 1000000");
      task.taskAmount = t["amount"].get<int>();
    }
    // With three tasks this is true just for index 2, the end of the chain.
    task.isLast = i + 1 == list.size();
    tasks.push_back(std::move(task));
  }
  return tasks;
}

BackendScreens BuildBackendScreens(kv::World& world, kv::GameObject* canvas, const std::filesystem::path& data_dir,
                                   const BackendPlacement& placement) {
  using namespace backend_screens;
  // The menu's controls sit at menuLayer, every panel and window from panelLayer up.
  const ui::Kit panels(world, placement.panelLayer);
  const ui::Kit menuControls(world, placement.menuLayer);
  // Without a menu object the menu's parts go straight onto the canvas.
  kv::GameObject* menu = placement.menu != nullptr ? placement.menu : canvas;
  BackendScreens out;

  const std::function<void(const std::string&)> warning = BuildWarning(panels, canvas);
  const Indicators indicators = BuildIndicators(menuControls, menu, placement.indicatorsAt);
  out.indicators = indicators.root;
  // The notice and the reward window belong to the menu: they never cover a match.
  const Notice offline = BuildOfflineNotice(panels, menu);
  out.offlineNotice = offline.window->content.get();
  out.offlineOk = offline.ok;
  out.weeklyReward = BuildWeeklyReward(panels, menu);
  out.names = BuildNamePanel(panels, canvas, data_dir);
  out.namePanel = &out.names->game_object();
  // A given boardsScreen means a board at boardsLayer that shows with that screen; otherwise it
  // becomes a hidden panel on the canvas at the panel layer.
  const Leaderboards boards =
      placement.boardsScreen != nullptr
          ? BuildLeaderboardScreen(panels.On(placement.boardsLayer), placement.boardsScreen, true, placement.boardsClose)
          : BuildLeaderboardScreen(panels, canvas);
  out.leaderboard = boards.board;
  out.leaderboardScreen = &boards.board->game_object();
  // The back key needs the Close button of each screen. A screen without such a child leaves its
  // pointer null.
  for (kv::GameObject* screen : {out.namePanel, out.leaderboardScreen})
    if (kv::GameObject* close = screen->find_child("Close"))
      (screen == out.namePanel ? out.nameClose : out.leaderboardClose) = close->get_component<kv::Button>();
  // Has to follow the name panel and the leaderboard, because the buttons bind to the managers and
  // screens stored in out.
  BuildMenuButtons(menuControls, placement, menu, out);
  out.events = BuildEvents(panels, canvas, menu, data_dir);

  // The client, last, so that every screen it reports to exists.
  auto* db = world.create_object("Database Manager", canvas)->add_component<DatabaseManager>();
  db->Connection = indicators.connection;
  db->NoConnection = indicators.noConnection;
  db->OnlyName = indicators.onlyName;
  db->Name_Connection = indicators.nameConnection;
  db->playerName_Text = indicators.playerName;
  db->playerNameSettingManager = out.names;
  db->weeklyReward = out.weeklyReward;
  db->offlineNotification = offline.window;
  db->warning = warning;
  // The links back: the name panel and both leaderboard managers need the client as well, and it
  // did not exist when they were built.
  out.names->databaseManager = db;
  boards.board->databaseManager = db;
  boards.weekly->databaseManager = db;
  out.database = db;
  return out;
}

}  // namespace korvane
