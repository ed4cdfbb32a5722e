/*
 * Drives the leaderboard screen and its panel of weekly winners with scripted backend answers. A
 * load is a chain: the player's own place is requested first, and a readable answer leads to the
 * request for the top list, which fills the rows and ends the busy state. The weekly tab uses
 * other scripts for the same chain and adds a request for the winners. The tests also cover the
 * time locks on the tabs and which pending requests a new one cancels. Each reply is followed by a
 * step before the screen is checked.
 */
#include "client_fixture.h"

namespace {

// Six different colours, so an icon's colour tells both the group of its place and whether it came
// from the plain or the partner field.
const kv::Color kGold = kv::Color::from_hex("#ffd700"), kGoldP = kv::Color::from_hex("#aa9000");
const kv::Color kBronze = kv::Color::from_hex("#cd7f32"), kBronzeP = kv::Color::from_hex("#7a4a1c");
const kv::Color kNormal = kv::Color::from_hex("#ffffff"), kNormalP = kv::Color::from_hex("#888888");

// Builds a top list as JSON, one [name, tickets, flag] per place. Board(2) gives
// [["P1",1000,true],["P2",999,false]], so tickets fall by one and the flag alternates, true
// meaning a solo row and false a duo row. nameAt2 replaces the name at index 2, the third place.
// Names are pasted in unescaped and must hold no quotes.
std::string Board(int entries, const std::string& nameAt2 = "") {
  std::string json = "[";
  for (int i = 0; i < entries; ++i) {
    if (i) json += ",";
    const std::string name = i == 2 && !nameAt2.empty() ? nameAt2 : "P" + std::to_string(i + 1);
    json += "[\"" + name + "\"," + std::to_string(1000 - i) + "," + (i % 2 ? "false" : "true") + "]";
  }
  return json + "]";
}

}  // namespace

class LeaderboardScreen : public ClientFixture {
 protected:
  void SetUp() override {
    Build();
    kv::World::BuildScope build(world);
    screen = Object("Leaderboard")->add_component<LeaderboardManager>();
    screen->gold = kGold;
    screen->goldPartner = kGoldP;
    screen->bronze = kBronze;
    screen->bronzePartner = kBronzeP;
    screen->normal = kNormal;
    screen->normalPartner = kNormalP;
    screen->listParent = Object("Rows");
    // More rows than a board fills, so the tests can see that those from index 11 on are left
    // alone.
    for (int i = 0; i < 20; ++i) rows.push_back(Row(screen->listParent.get(), i));
    screen->refreshingObject = Object("Busy");
    screen->ticketIcon = Object("TicketIcon");
    screen->place_Text = Object("Place")->add_component<kv::Text>();
    screen->weeklyCollectedTickets_Text = Object("MyTickets")->add_component<kv::Text>();
    screen->refreshButton = Button("Refresh");
    screen->allTimeButton = Button("AllTime");
    screen->dailyButton = Button("Weekly");
    screen->allTimeHider = Object("AllTimeHider");
    screen->dailyHider = Object("WeeklyHider");
    screen->allTimeButton->on_click += [this] { screen->OpenAllTime(); };

    weekly = Object("Winners")->add_component<LeaderboardWeeklyManager>();
    weekly->listParent = Object("WinnerRows");
    for (int i = 0; i < 3; ++i) winnerRows.push_back(Row(weekly->listParent.get(), i));
    weekly->dailyStats = Object("WeeklyPanel");
    // Hidden at first, so only opening the weekly tab can make it visible.
    weekly->dailyStats->set_active(false);
    screen->leaderboardWeeklyManager = weekly;
  }

  kv::Button* Button(const char* name) {
    kv::GameObject* o = Object(name);
    o->add_component<kv::Image>();
    return o->add_component<kv::Button>();
  }

  LeaderboardPlayer* Row(kv::GameObject* parent, int i) {
    kv::GameObject* o = Object(("Row " + std::to_string(i)).c_str(), parent);
    auto* row = o->add_component<LeaderboardPlayer>();
    row->name_Text = Object("Name", o)->add_component<kv::Text>();
    // A marker: a row that still reads "old" has not been filled by an answer.
    row->name_Text->text = "old";
    row->place_Text = Object("Place", o)->add_component<kv::Text>();
    row->tickets_Text = Object("Tickets", o)->add_component<kv::Text>();
    row->solo = Object("Solo", o);
    row->duo = Object("Duo", o);
    row->yourOutline = Object("Outline", o);
    // Starts off, so an active outline proves that the row was recognised as the player's own.
    row->yourOutline->set_active(false);
    row->partner1_Icons = {Object("Icon1", o)->add_component<kv::Image>()};
    row->partner2_Icons = {Object("Icon2", o)->add_component<kv::Image>()};
    return row;
  }

  LeaderboardManager* screen = nullptr;
  LeaderboardWeeklyManager* weekly = nullptr;
  std::vector<LeaderboardPlayer*> rows, winnerRows;
};

TEST_F(LeaderboardScreen, OwnPlaceThenTopListFillsElevenRows) {
  // The same name goes into the store, the login and the board's third entry, which makes index 2
  // the player's row.
  Prefs::SetString("name", "Ada");
  GoOnline("Ada");
  screen->InvokeAllTime();
  EXPECT_TRUE(screen->refreshingObject->active_self());
  EXPECT_FALSE(screen->listParent->active_self());
  EXPECT_FALSE(screen->refreshButton->interactable);
  // The top list is asked for only after the own place arrived.
  EXPECT_EQ(backend.Count("g_topleaderboard.php"), 0);
  // The answer is place and tickets. 998 is also what Board gives index 2, 1000 - 2.
  FakeBackend::Request* mine = backend.Reply("g_myleaderboard.php", "3|998");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Field("tag"), Prefs::GetString("tag"));
  Step();
  EXPECT_EQ(screen->place_Text->text, "3.");
  EXPECT_EQ(screen->weeklyCollectedTickets_Text->text, "998");
  // Fifteen entries are more than the screen shows, so the last four must be dropped.
  backend.Reply("g_topleaderboard.php", Board(15, "Ada"));
  Step();
  EXPECT_TRUE(screen->listParent->active_self());
  EXPECT_FALSE(screen->refreshingObject->active_self());
  EXPECT_TRUE(screen->refreshButton->interactable);
  EXPECT_EQ(rows[0]->name_Text->text, "P1");
  EXPECT_EQ(rows[0]->place_Text->text, "1.");
  EXPECT_EQ(rows[0]->tickets_Text->text, "1000");
  EXPECT_TRUE(rows[0]->solo->active_self());
  EXPECT_FALSE(rows[1]->solo->active_self());
  EXPECT_TRUE(rows[1]->duo->active_self());
  EXPECT_EQ(rows[10]->name_Text->text, "P11");
  EXPECT_EQ(rows[11]->name_Text->text, "old");  // rows beyond 11 keep their content
  // The player's own row: outline and bronze colours.
  EXPECT_TRUE(rows[2]->yourOutline->active_self());
  EXPECT_FALSE(rows[3]->yourOutline->active_self());
  // Colours go by place: the third is bronze and the first gold, while index 5, the sixth, gets
  // the normal pair.
  EXPECT_EQ(rows[2]->partner1_Icons[0]->color, kBronze);
  EXPECT_EQ(rows[2]->partner2_Icons[0]->color, kBronzeP);
  EXPECT_EQ(rows[0]->partner1_Icons[0]->color, kGold);
  EXPECT_EQ(rows[5]->partner2_Icons[0]->color, kNormalP);
}

TEST_F(LeaderboardScreen, PlacesNobodyHoldsAreNoRowsAndAnEmptyBoardSaysSo) {
  // The fixture leaves both texts unset, so the other tests here run the same screens without
  // them.
  screen->emptyText = Object("No Scores");
  weekly->emptyText = Object("No Winners");
  GoOnline();
  // The backend fills the places nobody holds with blank names and zeros.
  screen->RefreshLeaderboard();
  backend.Reply("g_topleaderboard.php", R"([["P1",5,true],["",0,true],["",0,false]])");
  Step();
  EXPECT_TRUE(rows[0]->game_object().active_self());
  EXPECT_FALSE(rows[1]->game_object().active_self()) << "no blank row";
  EXPECT_FALSE(rows[2]->game_object().active_self());
  EXPECT_FALSE(screen->emptyText->active_self());

  screen->RefreshLeaderboard();
  EXPECT_FALSE(screen->emptyText->active_self()) << "not while loading";
  // Now even the first place is blank, so no row is left and the text takes their place.
  backend.Reply("g_topleaderboard.php", R"([["",0,true]])");
  Step();
  EXPECT_FALSE(rows[0]->game_object().active_self());
  EXPECT_TRUE(screen->emptyText->active_self());

  weekly->ManageWinners({}, 0, 0);
  EXPECT_TRUE(weekly->emptyText->active_self()) << "no winners last week";
}

TEST_F(LeaderboardScreen, AnOwnPlaceOfErrorStopsTheChain) {
  GoOnline();
  // None of these answers has both a place and a ticket count; "7" lacks the second field. The
  // chain ends before the top list is requested, and the busy sign stays on because the list never
  // arrives.
  for (const char* answer : {"ERROR", "", "7"}) {
    SCOPED_TRACE(answer);
    screen->GetMyLeaderboard();
    backend.Reply("g_myleaderboard.php", answer);
    Step();
    EXPECT_EQ(screen->place_Text->text, "");
    EXPECT_EQ(backend.Count("g_topleaderboard.php"), 0);
    EXPECT_TRUE(screen->refreshingObject->active_self());
  }
  // An unreadable top list gives an empty list: the board shows with old rows.
  screen->RefreshLeaderboard();
  backend.Reply("g_topleaderboard.php", "<html>");
  Step();
  EXPECT_TRUE(screen->listParent->active_self());
  EXPECT_EQ(rows[0]->name_Text->text, "old");
}

TEST_F(LeaderboardScreen, ANewRequestCancelsThePendingOneOfItsKind) {
  GoOnline();
  screen->RefreshLeaderboard();
  // The record is kept because it stays readable after its request is cancelled, while Pending
  // looks for one that is still open.
  FakeBackend::Request* first = backend.Pending("g_topleaderboard.php");
  screen->RefreshLeaderboard();
  EXPECT_TRUE(first->cancelled);
  db->GetWeeklyWinnersLeaderboard(weekly);
  FakeBackend::Request* winners = backend.Pending("g_weeklywinners.php");
  // Going back to the all-time board drops the winners request too.
  db->GetMyLeaderboard(screen, true);
  EXPECT_TRUE(winners->cancelled);
  db->GetWeeklyWinnersLeaderboard(weekly);
  winners = backend.Pending("g_weeklywinners.php");
  db->GetMyLeaderboard(screen, false);
  EXPECT_FALSE(winners->cancelled);
  EXPECT_FALSE(db->allTime);
}

TEST_F(LeaderboardScreen, WeeklyTabAsksTheWeeklyScriptsAndTheWinners) {
  GoOnline();
  screen->InvokeAllTime();
  // Ten quarter seconds are 2.5 s.
  Step(0.25f, 10);  // the opening cool-down of 2 s
  screen->OpenWeekly();
  EXPECT_FALSE(screen->isAllTime);
  EXPECT_FALSE(screen->allTimeButton->interactable);
  EXPECT_TRUE(screen->allTimeHider->active_self());
  backend.Reply("g_myweekly.php", "1|50");
  Step();
  backend.Reply("g_topweekly.php", Board(2));
  Step();
  EXPECT_TRUE(weekly->dailyStats->active_self());
  // A winner is [name, flag, tickets], so the last two fields are swapped compared with the top
  // list. The fourth entry holds only numbers and belongs to none of the three winner rows.
  backend.Reply("g_weeklywinners.php", R"([["Ada",true,300],["Bob",false,200],["",true,0],[25,0,180]])");
  Step();
  EXPECT_EQ(winnerRows[0]->name_Text->text, "Ada");
  EXPECT_EQ(winnerRows[1]->tickets_Text->text, "200");
  EXPECT_FALSE(winnerRows[2]->yourOutline->active_self());  // an empty place is nobody's row

  // Back to all time within 3 s: the board reloads; the tabs stay locked
  // until 3 s after the last switch.
  Step(0.25f, 4);
  screen->OpenAllTime();
  EXPECT_TRUE(screen->isAllTime);
  EXPECT_FALSE(weekly->dailyStats->active_self());
  EXPECT_NE(backend.Pending("g_myleaderboard.php"), nullptr);
  // At 2.5 s after the second switch, 3.5 s have passed since the first. The tab is still locked,
  // so the second switch restarted the wait. Four more steps bring it to 3.5 s and free both tabs.
  Step(0.25f, 10);
  EXPECT_FALSE(screen->dailyButton->interactable);
  Step(0.25f, 4);
  EXPECT_TRUE(screen->dailyButton->interactable);
  EXPECT_TRUE(screen->allTimeButton->interactable);
  EXPECT_FALSE(screen->dailyHider->active_self());
}

TEST_F(LeaderboardScreen, AFailedOrShortWinnersAnswerLeavesThePanel) {
  GoOnline();
  db->GetWeeklyWinnersLeaderboard(weekly);
  // One winner alone is too short an answer, so not even its readable first entry is written to a
  // row.
  backend.Reply("g_weeklywinners.php", R"([["Ada",true,300]])");
  Step();
  db->GetWeeklyWinnersLeaderboard(weekly);
  backend.Fail("g_weeklywinners.php");
  Step();
  for (auto* row : winnerRows) EXPECT_EQ(row->name_Text->text, "old");
}

TEST_F(LeaderboardScreen, ReopeningDuringTheTabLockComesBackToAllTime) {
  GoOnline();
  screen->InvokeAllTime();
  Step(0.25f, 10);
  screen->OpenWeekly();
  // Makes sure the lock is on; without it, reopening would prove nothing about the lock.
  ASSERT_FALSE(screen->allTimeButton->interactable);
  // The player leaves the screen on the weekly board and opens it again at once.
  screen->InvokeAllTime();
  EXPECT_TRUE(screen->isAllTime);
  FakeBackend::Request* mine = backend.Pending("g_myleaderboard.php");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(backend.Pending("g_myweekly.php") == nullptr);  // the weekly request was dropped
}
