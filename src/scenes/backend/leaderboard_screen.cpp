/*
 * Builds the leaderboard screen as a tree of game objects and hands its parts to two managers.
 * BuildLeaderboardScreen adds the LeaderboardManager first, because the tabs, labels and buttons
 * made afterwards are stored in its fields or bound to its methods. The helpers add the rows, the
 * tab hiders, the player's own place and last week's winners. Rows start blank and hidden, and
 * reach the managers through listParent. Both managers are returned together so that the caller
 * can attach the database client to each.
 */
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/LeaderboardWeeklyManager.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/backend/backend_parts.h"

namespace korvane::backend_screens {

namespace {

// Works for a manager that has these eight colour fields, so the board and the weekly winners take
// the same ui::PlaceColours defaults. A place colour added there has to be copied here as well.
template <class Screen>
void SetPlaceColours(Screen* screen) {
  const ui::PlaceColours colours;
  screen->gold = colours.gold;
  screen->goldPartner = colours.goldPartner;
  screen->silver = colours.silver;
  screen->silverPartner = colours.silverPartner;
  screen->bronze = colours.bronze;
  screen->bronzePartner = colours.bronzePartner;
  screen->normal = colours.normal;
  screen->normalPartner = colours.normalPartner;
}

// One row of a board: place, ships, name and tickets.
LeaderboardPlayer* BuildRow(const ui::Kit& ui, kv::GameObject* parent, int index, float y) {
  // The index counts from 0 and the node name from 1, so index 0 makes "Row 1".
  kv::GameObject* o = ui.Node(parent, "Row " + std::to_string(index + 1), {0, y});
  auto* row = o->add_component<LeaderboardPlayer>();
  ui.Box("Back", o, {0, 0}, {900, 96}, ui::kPanelEdge);
  kv::Image* outline = ui.Box("Your Outline", o, {0, 0}, {900, 96}, ui::kBlueLight.with_alpha(0.3f));
  row->yourOutline = &outline->game_object();
  outline->game_object().set_active(false);
  row->place_Text = ui.Label("Place", o, {-375, 0}, "", 44, ui::kWhite, kv::HAlign::Left, {110, 60});
  row->name_Text = ui.Label("Name", o, {-10, 0}, "", 44, ui::kWhite, kv::HAlign::Left, {440, 60});
  row->tickets_Text = ui.Label("Tickets", o, {320, 0}, "", 44, ui::kTicket, kv::HAlign::Right, {200, 60});
  // One ship for a solo player, two for a pair; the ships take the place
  // colours. Both stay hidden until the row is filled.
  kv::GameObject* solo = ui.Node(o, "Solo", {-275, 0});
  row->solo = solo;
  row->partner1_Icons.push_back(ui.Box("Ship", solo, {0, 0}, {36, 36}, ui::kWhite));
  kv::GameObject* duo = ui.Node(o, "Duo", {-275, 0});
  row->duo = duo;
  // partner1_Icons holds the solo ship and the first ship of the pair, partner2_Icons just the
  // second ship of the pair, so colouring both lists covers either layout.
  row->partner1_Icons.push_back(ui.Box("Ship 1", duo, {-14, 10}, {30, 30}, ui::kWhite));
  row->partner2_Icons.push_back(ui.Box("Ship 2", duo, {14, -10}, {30, 30}, ui::kWhite));
  solo->set_active(false);
  duo->set_active(false);
  o->set_active(false);  // until a player holds the place
  return row;
}

// A tab hider dims the tab that is open.
kv::GameObject* BuildTabHider(const ui::Kit& ui, kv::GameObject* screen, const char* name, float x) {
  // Position and size repeat those of the tab button underneath: x = -240 with a width of 440
  // covers -460 to -20. A tab that is moved or resized needs the same change here.
  kv::GameObject* hider = &ui.Box(name, screen, {x, 680}, {440, 100}, ui::kPanel.with_alpha(0.6f))->game_object();
  hider->set_active(false);
  return hider;
}

// The own place and this week's tickets, under the rows.
void BuildOwnPlace(const ui::Kit& ui, kv::GameObject* screen, LeaderboardManager* board) {
  kv::GameObject* own = ui.Node(screen, "Own Place", {0, -620});
  ui.Label("Caption", own, {-390, 50}, "You", 36, ui::kDim, kv::HAlign::Left, {200, 40});
  board->place_Text = ui.Label("Place", own, {-390, 0}, "", 52, ui::kWhite, kv::HAlign::Left, {200, 60});
  board->ticketIcon = &ui.Icon("Ticket Icon", own, {130, 0}, {64, 64}, ui::kTicket, "ticket")->game_object();
  board->weeklyCollectedTickets_Text =
      ui.Label("Tickets", own, {300, 0}, "0", 52, ui::kTicket, kv::HAlign::Right, {200, 60});
}

// Last week's winners sit over the lower part of the weekly board.
LeaderboardWeeklyManager* BuildWeeklyWinners(const ui::Kit& ui, kv::GameObject* screen) {
  // Five layers up puts the panel over the rows, which use the screen's own layer, and over the
  // tab hiders at +3.
  const ui::Kit top = ui.On(ui.layer() + 5);
  // The manager sits on this outer node and the panel is a child of it, so hiding dailyStats does
  // not deactivate the object that carries the manager.
  kv::GameObject* winners = ui.Node(screen, "Weekly Winners", {0, -330});
  auto* weekly = winners->add_component<LeaderboardWeeklyManager>();
  SetPlaceColours(weekly);
  kv::GameObject* stats = top.Node(winners, "Weekly Panel");
  top.Box("Back", stats, {0, 0}, {960, 420}, ui::kPanel);
  top.Label("Title", stats, {0, 170}, "Last week's winners", 48, ui::kBlueLight);
  kv::GameObject* winnerRows = top.Node(stats, "Winner Rows", {0, 0});
  // Rows are 96 high at a step of 104, which leaves gaps of 8. The centres fall at 80, -24 and
  // -128, so the last row ends at -176, above the panel's lower edge at -210.
  for (int i = 0; i < 3; ++i) BuildRow(top, winnerRows, i, 80.0f - 104.0f * static_cast<float>(i));
  weekly->listParent = winnerRows;
  weekly->emptyText = &top.Label("No Winners", stats, {0, -20}, "No winners last week", 44, ui::kDim)->game_object();
  weekly->emptyText->set_active(false);
  weekly->dailyStats = stats;
  stats->set_active(false);
  return weekly;
}

}  // namespace

// With onScreen set the board lives on a screen of its own: it stays active, shows with its
// parent, and Close runs the caller's function. Otherwise it is a panel that starts hidden and
// whose Close button hides it, and the close argument is not used.
Leaderboards BuildLeaderboardScreen(const ui::Kit& ui, kv::GameObject* parent, bool onScreen,
                                    std::function<void()> close) {
  kv::GameObject* screen = ui.Node(parent, "Leaderboard Screen", {0, 0});
  auto* board = screen->add_component<LeaderboardManager>();
  SetPlaceColours(board);
  ui.Box("Back", screen, {0, 0}, {1080, 1920}, ui::kPanel, true);
  ui.Label("Title", screen, {0, 790}, "Leaderboard", 72, ui::kBlueLight);
  board->allTimeButton = ui.PanelButton("All Time", screen, {-240, 680}, {440, 100}, "ALL TIME", ui::kPanelEdge,
                                        ui::Calls(board, &LeaderboardManager::OpenAllTime));
  board->dailyButton = ui.PanelButton("Weekly", screen, {240, 680}, {440, 100}, "WEEKLY", ui::kPanelEdge,
                                      ui::Calls(board, &LeaderboardManager::OpenWeekly));
  board->allTimeHider = BuildTabHider(ui.On(ui.layer() + 3), screen, "All Time Hider", -240);
  board->dailyHider = BuildTabHider(ui.On(ui.layer() + 3), screen, "Weekly Hider", 240);
  kv::GameObject* rows = ui.Node(screen, "Rows", {0, 0});
  // The first row is centred at 560, so its top edge at 608 stays under the tabs, which end at
  // 630.
  for (int i = 0; i < LeaderboardManager::kMaxRows; ++i) BuildRow(ui, rows, i, 560.0f - 104.0f * static_cast<float>(i));
  board->listParent = rows;
  board->refreshingObject = &ui.Label("Refreshing", screen, {0, 300}, "Loading...", 52, ui::kDim)->game_object();
  board->emptyText = &ui.Label("No Scores", screen, {0, 300}, "No scores yet", 52, ui::kDim)->game_object();
  // This label shares its place with the loading label, which is left visible, so the two would
  // overlap if both started active.
  board->emptyText->set_active(false);
  BuildOwnPlace(ui, screen, board);
  board->refreshButton = ui.PanelButton("Refresh", screen, {-240, -770}, {380, 100}, "REFRESH", ui::kPanelEdge,
                                        ui::Calls(board, &LeaderboardManager::RefreshLeaderboard));
  LeaderboardWeeklyManager* weekly = BuildWeeklyWinners(ui, screen);
  board->leaderboardWeeklyManager = weekly;
  // BuildBackendScreens finds this button by the child name "Close"; renaming it would leave
  // leaderboardClose null.
  ui.PanelButton("Close", screen, {240, -770}, {380, 100}, "CLOSE", ui::kPanelEdge,
                 onScreen ? std::move(close) : ui::Shows(screen, false));
  if (!onScreen) screen->set_active(false);
  return {board, weekly};
}

}  // namespace korvane::backend_screens
