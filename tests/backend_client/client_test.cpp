/*
 * Plays the backend client through its startup chain, uploads, resets, rewards and name changes,
 * with the test standing in for the server. The usual pattern is to trigger a request, inspect its
 * fields, answer it, step a frame and then look at preferences, scene objects and follow-up
 * requests. Since the chain sends its next request only after the previous answer, the order of
 * replies and frames matters. Many checks cover bad or missing answers, which must leave stored
 * values as they were.
 */
#include "client_fixture.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "backend/BackendRequests.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/Window.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/button.h"

using Request = FakeBackend::Request;

TEST_F(ClientFixture, FirstStartRegistersReadsTheNameAndUploadsEverything) {
  Build();
  Step();
  // Offline until the chain completes; the identity exists before the first request.
  EXPECT_FALSE(connection->active_self());
  EXPECT_TRUE(noConnection->active_self());
  EXPECT_TRUE(onlyName->active_self());
  EXPECT_FALSE(nameConnection->active_self());
  const std::string tag = Prefs::GetString("tag");
  EXPECT_GE(tag.size(), 5u);
  EXPECT_LE(tag.size(), 11u);
  EXPECT_EQ(tag.find_first_not_of(DatabaseManager::glyphs), std::string::npos);
  // Nothing was stored before Build, so this start is the first one counted.
  EXPECT_EQ(Prefs::GetInt("startups"), 1);
  EXPECT_EQ(Prefs::GetString("platform"), "android");

  Request* users = backend.Pending("u_users.php");
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->Field("tag"), tag);
  EXPECT_EQ(users->Field("name"), "None");
  EXPECT_EQ(users->Field("platform"), "android");
  EXPECT_EQ(users->Field("ver"), "");
  EXPECT_EQ(backend.Count("g_getname.php"), 0);

  backend.Reply("u_users.php", "OK");
  Step();
  EXPECT_TRUE(Logged("---- USER - Upload COMPLETED"));
  ASSERT_NE(backend.Pending("u_ad.php"), nullptr);
  ASSERT_NE(backend.Pending("g_getname.php"), nullptr);
  // The resets wait for the name: asking for them here, after the user upload alone, would be too
  // early.
  EXPECT_EQ(backend.Count("g_resets.php"), 0);

  backend.Reply("g_getname.php", "Ada");
  Step();
  EXPECT_TRUE(Logged("---- NAME - Download COMPLETED -> Ada"));
  EXPECT_EQ(Prefs::GetString("name"), "Ada");
  EXPECT_TRUE(db->isOnline);
  EXPECT_TRUE(connection->active_self());
  EXPECT_FALSE(noConnection->active_self());
  EXPECT_FALSE(onlyName->active_self());
  EXPECT_TRUE(nameConnection->active_self());
  EXPECT_EQ(nameLabel->text, "Ada");
  EXPECT_NE(backend.Pending("g_resets.php"), nullptr);
  EXPECT_NE(backend.Pending("g_weeklyreward.php"), nullptr);
  Request* all = backend.Pending("u_all.php");
  ASSERT_NE(all, nullptr);
  // Count, first and last field together notice an entry that is added, lost or moved at either
  // end of the list.
  EXPECT_EQ(all->fields.size(), 154u);
  EXPECT_EQ(all->fields.front().first, "tag");
  EXPECT_EQ(all->fields.back().first, "dailyBoss_Wins_boss2");
}

TEST_F(ClientFixture, StoredTagAndNamesAreUploadedAsTheyStand) {
  Prefs::SetString("tag", "fixedtag");
  Prefs::SetString("name", "Bobby");
  Prefs::SetString("ver", "1.4");
  Build();
  Step();
  // A stored name shows at once, before the backend is reached.
  EXPECT_TRUE(connection->active_self());
  EXPECT_EQ(nameLabel->text, "Bobby");
  Request* users = backend.Pending("u_users.php");
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->Field("tag"), "fixedtag");
  EXPECT_EQ(users->Field("name"), "Bobby");
  EXPECT_EQ(users->Field("ver"), "1.4");
}

TEST_F(ClientFixture, AnEmptyOrNoNameShowsNoName) {
  for (const char* stored : {"", "NoName123", "xNONAMEx"}) {
    SCOPED_TRACE(stored);
    Prefs::SetString("name", stored);
    // The scene is built on the first pass only. Later passes run in the same scene and call
    // Startup by hand, since only that reads the newly stored name.
    if (db == nullptr) Build();
    // A marker text: finding it unchanged shows that the label was left alone, not merely set to
    // something empty.
    nameLabel->text = "before";
    Step();
    db->Startup();
    EXPECT_FALSE(connection->active_self());
    EXPECT_TRUE(noConnection->active_self());
    EXPECT_EQ(nameLabel->text, "before");
  }
}

TEST_F(ClientFixture, FullStatisticsFieldsFollowTheirStoredKeys) {
  struct Case {
    std::vector<std::pair<std::string, int>> stored;
    std::string field;
    std::string expected;
  };
  // Most fields read one key, but some are derived, and the rows sit on both sides of each limit:
  // VIP 4 and 5, tickets 149 and 150, 199 and 200. One key can unlock two ships, as
  // four_SpecialShip does. Weapon 7 follows Spaceship_13 and ignores Weapon_7. The revive field is
  // a sum, here 2 + 3 + 4 = 9.
  const std::vector<Case> cases = {
      {{{"appOpens", 12}}, "appOpens", "12"},
      {{{"boss10_record", 4}}, "boss10_record", "4"},
      {{}, "owned_background1", "0"},
      {{{"background_stripes", 1}}, "owned_background1", "1"},
      {{{"background_christmas", 1}}, "owned_background10", "1"},
      {{{"VIP", 4}}, "owned_background11", "0"},
      {{{"VIP", 5}}, "owned_background11", "1"},
      {{{"background_football", 1}}, "owned_background12", "1"},
      {{{"background_halloween", 1}}, "owned_background13", "1"},
      {{{"used_background0", 3}}, "used_background0", "3"},
      {{{"four_SpecialShip", 1}}, "owned_ship5", "1"},
      {{{"four_SpecialShip", 1}}, "owned_ship8", "1"},
      {{{"VIP", 5}}, "owned_ship10", "1"},
      {{{"dailyBoss_Wins", 1}}, "owned_ship11", "1"},
      {{{"Spaceship_12", 1}}, "owned_ship12", "1"},
      {{{"Spaceship_18", 1}}, "owned_ship18", "1"},
      {{{"tickets", 149}}, "owned_ship16", "0"},
      {{{"tickets", 150}}, "owned_ship16", "1"},
      {{{"tickets", 199}}, "owned_ship19", "0"},
      {{{"tickets", 200}}, "owned_ship19", "1"},
      {{{"Spaceship_All", 1}}, "owned_ship20", "1"},
      {{{"Spaceship_Halloween", 1}}, "owned_ship21", "1"},
      {{{"Upgrade_Inactiveshots", 1}}, "owned_upgrade_inactiveshots", "1"},
      {{{"VIP", 5}}, "owned_weapon2", "1"},
      {{{"Weapon_3", 1}}, "owned_weapon3", "1"},
      {{{"Spaceship_13", 1}}, "owned_weapon7", "1"},
      {{{"Weapon_7", 1}}, "owned_weapon7", "0"},
      {{{"Weapon_8", 1}}, "owned_weapon8", "1"},
      {{{"Weapon_All", 1}}, "owned_weapon9", "1"},
      {{{"Modifier_BestPerformance", 1}}, "option_bestperformance", "1"},
      {{{"VIP", 3}}, "watched_vip", "3"},
      {{{"bossFight_revives", 2}, {"endless_revives", 3}, {"dailyBoss_revives", 4}}, "watched_revive", "9"},
      {{{"dailyBoss_Wins_boss2", 6}}, "dailyBoss_Wins_boss2", "6"},
  };
  // Collects the keys of all cases so that each case can start without them. A VIP value of 5 left
  // behind would otherwise unlock items in a later row that expects 0.
  std::vector<std::string> used;
  for (const Case& c : cases)
    for (const auto& [key, value] : c.stored) used.push_back(key);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    for (const std::string& key : used) Prefs::DeleteKey(key);
    for (const auto& [key, value] : c.stored) Prefs::SetInt(key, value);
    const BackendTransport::Fields fields = DatabaseManager::FullStatistics();
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == c.field; });
    ASSERT_NE(found, fields.end());
    EXPECT_EQ(found->second, c.expected);
  }
}

TEST(DatabaseManagerNames, NoNameInAnyCaseIsSentAsNone) {
  EXPECT_EQ(DatabaseManager::NameForUpload("NoName4821"), "None");
  EXPECT_EQ(DatabaseManager::NameForUpload("xxnonamexx"), "None");
  EXPECT_EQ(DatabaseManager::NameForUpload(""), "None");
  // Shares its first letters with the placeholder but does not contain it, so it must go out
  // unchanged.
  EXPECT_EQ(DatabaseManager::NameForUpload("Nonna"), "Nonna");
}

// Measures each wait on the world's unscaled clock, from the frame that handles the failure to the
// one that sends the request again. The delay grows by two seconds per failure and stays at 11.
TEST_F(ClientFixture, TheChainRetriesAfter5_7_9_11_11Seconds) {
  Build();
  const float dt = 0.25f;
  Step(dt);
  std::vector<double> waits;
  for (int attempt = 0; attempt < 5; ++attempt) {
    backend.Fail("u_users.php", "Connection refused");
    Step(dt);
    const double failedAt = world.time().unscaled_time;
    const int before = backend.Count("u_users.php");
    int frames = 0;
    // The cap of 200 frames, 50 seconds of world time, ends the loop when no retry comes, so the
    // test fails instead of hanging.
    while (backend.Count("u_users.php") == before && frames < 200) {
      Step(dt);
      ++frames;
    }
    waits.push_back(world.time().unscaled_time - failedAt);
  }
  const double expected[] = {5, 7, 9, 11, 11};
  // The failure's own frame already counts down one frame time.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(waits[i], expected[i] - dt, 1e-6) << "retry " << i;
  EXPECT_EQ(db->offlineCounter, 5);
  EXPECT_TRUE(Logged("---- USER - Upload FAILED: Connection refused"));
  EXPECT_TRUE(noConnection->active_self());
}

// A successful user upload puts the delay back to its start. After two failures the next wait
// would be 9 seconds; the name request that fails after the success waits 5 again.
TEST_F(ClientFixture, ANameFailureRetriesAfterFiveSecondsAgain) {
  Build();
  Step();
  backend.Fail("u_users.php");
  Step();
  // 24 frames make 6 seconds, enough to pass the 5-second delay but too short to need a second
  // answer. The 32 frames further down make 8 seconds for the 7-second delay.
  Step(0.25f, 24);  // the 5 s retry
  backend.Fail("u_users.php");
  Step();
  Step(0.25f, 32);  // the 7 s retry
  backend.Reply("u_users.php", "OK");
  Step();
  backend.Fail("g_getname.php", "timed out");
  Step();
  EXPECT_TRUE(Logged("---- NAME - Download FAILED: timed out"));
  EXPECT_TRUE(db->uploadFailed);
  // The frame that handled the failure has already taken its 0.1 s off the timer, so it is added
  // back.
  EXPECT_FLOAT_EQ(db->failureTimer + 0.1f, 5.0f);
}

TEST(DatabaseManagerResets, ResetAnswers) {
  struct Case {
    const char* answer;
    int daily;
    bool weekly;
  } cases[] = {{"1|1", 1, true}, {"0|1", 0, true}, {"1|0", 1, false}, {"0", 0, false}, {"1", 0, false},
               {"1|x", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    kv::World other;
    kv::World::Scope scope(other);
    // Each case on a fresh world of its own.
    FakeBackend& fake = InstallFakeBackend(other);
    PlayerNameSettingManager* panel = other.create_object("Names")->add_component<PlayerNameSettingManager>();
    panel->normalGroup = other.create_object("Normal");
    panel->changedNameGroup = other.create_object("Changed");
    // Marks the name change as used up, so the panel starts on its changed group and a weekly
    // reset has something visible to undo.
    Prefs::SetInt("change_name", 0);
    DatabaseManager* manager = other.create_object("Database")->add_component<DatabaseManager>();
    int daily = 0;
    manager->dailyTicket = [&] { ++daily; };
    manager->playerNameSettingManager = panel;
    other.step(0.1f);
    EXPECT_TRUE(panel->changedNameGroup->active_self());
    fake.Reply("u_users.php", "OK");
    other.step(0.1f);
    fake.Reply("g_getname.php", "Ada");
    other.step(0.1f);
    fake.Reply("g_resets.php", c.answer);
    other.step(0.1f);
    EXPECT_EQ(daily, c.daily);
    // The weekly reset gives the name change back: the preference returns to 1 and the normal
    // group shows again.
    EXPECT_EQ(Prefs::GetInt("change_name"), c.weekly ? 1 : 0);
    EXPECT_EQ(panel->normalGroup->active_self(), c.weekly);
  }
}

// The answer holds the reward and a flag that clears the weekly count. "0|1" clears the count and
// opens nothing; "25|0" opens the window with 25 and leaves the count at 40.
TEST_F(ClientFixture, WeeklyRewardAnswers) {
  Prefs::SetInt("tickets_weekly", 40);
  Build();
  GoOnline();
  backend.Reply("g_weeklyreward.php", "0|1");
  Step();
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 0);
  EXPECT_FALSE(reward->IsOpen());

  // Stored again because the first answer set it to 0, and a count already at 0 could not show
  // whether the next answer clears it.
  Prefs::SetInt("tickets_weekly", 40);
  db->GetWeeklyReward();
  backend.Reply("g_weeklyreward.php", "25|0");
  Step();
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 40);
  EXPECT_TRUE(reward->IsOpen());
  EXPECT_EQ(reward->uncollectedReward, 25);
  EXPECT_EQ(reward->ticketAmountText->text, "25");

  // Malformed: nothing of it applies.
  reward->game_object().set_active(false);
  // "30" and "30|x" start with a readable amount, so a parser that acted on the first half before
  // checking the second would open the window.
  for (const char* bad : {"30", "30|x", "ERROR", ""}) {
    db->GetWeeklyReward();
    backend.Reply("g_weeklyreward.php", bad);
    Step();
    EXPECT_FALSE(reward->IsOpen()) << bad;
    EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 40) << bad;
  }
}

// Tickets are added when the server confirms the claim, not when the button is pressed, so a lost
// or refused claim cannot create any.
TEST_F(ClientFixture, ClaimingTheWeeklyRewardGrantsOnlyOnConfirmation) {
  Prefs::SetInt("tickets", 100);
  Prefs::SetInt("tickets_weekly", 10);
  Build();
  GoOnline();
  db->ShowWeeklyReward(25);
  reward->ClaimRewards();
  EXPECT_FALSE(reward->IsOpen());  // closes at once
  EXPECT_EQ(reward->uncollectedReward, 0);
  // Reply hands back the request it answered, so its fields can still be checked afterwards.
  Request* claim = backend.Reply("u_weeklyreward.php", "25");
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->Field("tag"), Prefs::GetString("tag"));
  Step();
  EXPECT_EQ(Prefs::GetInt("tickets"), 125);
  // The reward raises the total from 100 to 125 but is not earned play, so the weekly count stays
  // at 10.
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 10);
  EXPECT_EQ(Prefs::GetInt("weekly_reward"), 1);
  // The grant itself is uploaded, without counting towards the week.
  Request* upload = backend.Pending("u_tickets.php");
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->Field("tickets"), "125");
  EXPECT_FALSE(db->addToWeekly);

  // A refused claim (nothing left to claim) grants nothing.
  db->ShowWeeklyReward(25);
  reward->ClaimRewards();
  backend.Fail("u_weeklyreward.php", "HTTP 409: 0");
  Step();
  EXPECT_EQ(Prefs::GetInt("tickets"), 125);
}

TEST_F(ClientFixture, TheRewardWindowComesInAndGoesAwayWithItsAnimations) {
  // Builds a half-second clip whose only event, at its very end, names the operation that tells
  // the window its movement is over.
  const auto clip = [](const char* operation) {
    std::string error;
    auto parsed = kv::AnimationClip::parse_text(
        std::string(R"({"duration": 0.5, "events": [{"time": 0.5, "operation": ")") + operation + "\"}]}",
        "window.json", &error);
    EXPECT_TRUE(parsed.has_value()) << error;
    return parsed.value_or(kv::AnimationClip{});
  };
  const kv::AnimationClip appear = clip("Appeared"), disappear = clip("Disappeared");
  Build();
  auto* animator = reward->game_object().add_component<kv::Animator>();
  animator->add_state("Appear", &appear);
  animator->add_state("Disappear", &disappear);
  auto* claim = Object("Claim", &reward->game_object())->add_component<kv::Button>();
  reward->buttons.push_back(claim);
  GoOnline();

  db->ShowWeeklyReward(25);
  EXPECT_TRUE(reward->IsOpen());
  EXPECT_EQ(animator->current_state(), "Appear");
  EXPECT_FALSE(claim->interactable);  // not while it comes in
  // Three frames of 0.25 s pass the clip's end at 0.5 s, so the Appeared event has fired and the
  // button can be used.
  Step(0.25f, 3);
  EXPECT_TRUE(claim->interactable);

  reward->ClaimRewards();
  EXPECT_EQ(animator->current_state(), "Disappear");
  EXPECT_FALSE(claim->interactable);
  Step(0.25f, 3);
  // The window closes when its leaving clip has ended, not on the click. Without an animator, as
  // in the claiming test above, it closes at once.
  EXPECT_FALSE(reward->IsOpen());
}

// The weekly count goes out only after the total has been answered, because that answer can say
// that a new week has begun.
TEST_F(ClientFixture, TicketUploadsAndTheWeeklyCount) {
  Build();
  GoOnline();
  Prefs::SetInt("tickets", 70);
  Prefs::SetInt("tickets_weekly", 12);
  db->Update_Tickets_DB(5, true);
  Request* total = backend.Pending("u_tickets.php");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->Field("tickets"), "70");  // the stored total, not the amount
  EXPECT_TRUE(db->addToWeekly);
  backend.Reply("u_tickets.php", "0");
  Step();
  Request* weekly = backend.Pending("u_ticketsweekly.php");
  ASSERT_NE(weekly, nullptr);
  EXPECT_EQ(weekly->Field("tickets"), "12");
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 12);

  // "10" contains a 1: a new week began, the weekly count starts afresh.
  db->Update_Tickets_DB(5, true);
  backend.Reply("u_tickets.php", "10");
  Step();
  EXPECT_EQ(Prefs::GetInt("tickets_weekly"), 0);
  EXPECT_EQ(backend.requests.back()->Script(), "u_ticketsweekly.php");
  // The reset is applied before the follow-up is built; in the other order the old count of 12
  // would be credited to the new week.
  EXPECT_EQ(backend.requests.back()->Field("tickets"), "0");

  // A lost upload sends no weekly count.
  const int weeklyBefore = backend.Count("u_ticketsweekly.php");
  db->Update_Tickets_DB(5, false);
  EXPECT_FALSE(db->addToWeekly);
  backend.Fail("u_tickets.php");
  Step();
  EXPECT_EQ(backend.Count("u_ticketsweekly.php"), weeklyBefore);
}

TEST_F(ClientFixture, NameCheckAnswers) {
  Build();
  GoOnline();
  struct Case {
    const char* answer;
    bool ok;
    // Only the exact answer "0" means the name is free. Unknown text such as "taken" counts as in
    // use, and so does a failed request, which also raises the warning.
    bool available;
  } cases[] = {{"0", true, true}, {"1", true, false}, {"taken", true, false}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    warnings.clear();
    // The panel normally sets this when it starts a check. It is set by hand because the test
    // calls the manager directly, and the answer must clear it.
    names->checkingName = true;
    names->nameAvailable.clear();
    db->IsNameAvailable("Zelda");
    EXPECT_EQ(backend.Pending("g_checkname.php")->Field("name"), "Zelda");
    if (c.ok)
      backend.Reply("g_checkname.php", c.answer);
    else
      backend.Fail("g_checkname.php");
    Step();
    EXPECT_FALSE(names->checkingName);
    EXPECT_EQ(names->nameAvailable, c.available ? "Zelda" : "");
    EXPECT_EQ(names->available->active_self(), c.available);
    EXPECT_EQ(names->alreadyInUse->active_self(), !c.available);
    EXPECT_EQ(warnings, c.ok ? std::vector<std::string>{} : std::vector<std::string>{"No Internet Connection!"});
  }
}

// Accepting stores the name, uses up the name change and starts the chain again from the user
// upload. The earlier user upload has been answered, so the pending one found here must be new.
TEST_F(ClientFixture, AcceptingANameRestartsTheChainWithIt) {
  Build();
  GoOnline("NoName77");
  EXPECT_EQ(nameLabel->text, "");  // a NoName name shows as none
  names->NameAvailable("Zelda");
  names->Accept();
  EXPECT_EQ(Prefs::GetString("name"), "Zelda");
  EXPECT_EQ(Prefs::GetInt("change_name"), 0);
  EXPECT_TRUE(names->changedNameGroup->active_self());
  EXPECT_FALSE(names->normalGroup->active_self());
  Request* users = backend.Pending("u_users.php");
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->Field("name"), "Zelda");
}

TEST_F(ClientFixture, NothingIsSentWithAccessSwitchedOff) {
  Build();
  // Must come before the first frame, in which the chain would start and send the user upload.
  db->allowAccess = false;
  Step();
  db->Update_Tickets_DB(1, true);
  db->Update_Online_Match();
  EXPECT_TRUE(backend.requests.empty());
  // The name panel is not left waiting for an answer that cannot come.
  names->checkingName = true;
  db->IsNameAvailable("Zelda");
  EXPECT_FALSE(names->checkingName);
}

TEST_F(ClientFixture, GameTimeAndOnlineMatchUploads) {
  Prefs::SetInt("gametime", 321);
  Prefs::SetString("online_teammate", "Bob");
  Prefs::SetString("online_mode", "versus");
  Build();
  GoOnline();
  db->Update_Gametime_DB();
  Request* time = backend.Reply("u_gametime.php", "OK");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->Field("gametime"), "321");
  // Play time is uploaded together with the number of starts, which is 1 after this single Build.
  EXPECT_EQ(time->Field("startups"), "1");
  Step();
  EXPECT_TRUE(Logged("---- Values - Upload COMPLETED"));
  db->Update_Gametime_DB();
  backend.Fail("u_gametime.php", "boom");
  Step();
  EXPECT_TRUE(Logged("---- Values - Upload FAILED: boom"));

  db->Update_Online_Match();
  Request* match = backend.Pending("u_online_match.php");
  ASSERT_NE(match, nullptr);
  // Compares the whole list, so order and count are fixed too: own name, teammate, then mode.
  EXPECT_EQ(match->fields, (BackendTransport::Fields{{"p1", "Ada"}, {"p2", "Bob"}, {"mode", "versus"}}));
}

// The user upload is still open when its manager goes away. The late answer must not reach the
// destroyed object, and the absence of a name request shows that the chain stopped there.
TEST_F(ClientFixture, AnswersForAReloadedSceneAreDropped) {
  Build();
  Step();
  world.destroy(&db->game_object());
  Step();
  backend.Reply("u_users.php", "OK");
  Step();
  EXPECT_EQ(backend.Count("g_getname.php"), 0);
}

namespace {

// A mode in which the game cannot be paused, as during a match.
class UnpausableMode : public GameMode {
 public:
  // The notice depends on this answer; the test uses it to stand for a running match.
  bool CanPause() override { return false; }
};

}  // namespace

TEST_F(ClientFixture, TheOfflineNoticeShowsOncePerInstallationDuringAMatch) {
  Build();
  kv::GameObject* notice = Object("Offline Notice");
  auto* window = notice->add_component<Window>();
  // The window is its own content, so whether the notice object is active tells whether the window
  // was opened.
  window->content = notice;
  notice->set_active(false);
  db->offlineNotification = window;
  auto* modes = Object("Modes")->add_component<GameModeManager>();
  Step(0.25f);
  const auto failAndWait = [&] {
    backend.Fail("u_users.php");
    // 48 frames of 0.25 s make 12 seconds, past the longest delay of 11, so a new request is
    // waiting for the next call to fail.
    Step(0.25f, 48);  // longer than any retry delay
  };
  failAndWait();
  failAndWait();
  failAndWait();
  // Three retries, but no mode is current: nothing yet.
  EXPECT_EQ(db->offlineCounter, 3);
  EXPECT_FALSE(notice->active_self());
  // Set only now, so the next failure is the first with both conditions met: enough retries and a
  // mode that cannot be paused.
  modes->currentGameMode = Object("Mode")->add_component<UnpausableMode>();
  failAndWait();
  EXPECT_TRUE(notice->active_self());
  EXPECT_EQ(Prefs::GetInt("offline"), 1);
  // Hidden by hand to see whether another failure brings it back. The stored "offline" value of 1
  // is what keeps it away.
  notice->set_active(false);
  failAndWait();
  EXPECT_FALSE(notice->active_self());
}

// These requests are free functions with callbacks for success and failure; none of them needs the
// manager to be online.
TEST_F(ClientFixture, ResetTimeAndAdvertOptionRequests) {
  Build();
  int minutes = -1, failures = 0;
  RequestResetTime(true, [&](int m) { minutes = m; }, [&] { ++failures; });
  FakeBackend::Request* week = backend.Pending("g_resettime.php");
  ASSERT_NE(week, nullptr);
  // The choice between week and day travels as text, "1" or "0", and is the only field sent.
  EXPECT_EQ(week->fields, (BackendTransport::Fields{{"isWeek", "1"}}));
  backend.Reply("g_resettime.php", "4815");
  Step();
  EXPECT_EQ(minutes, 4815);
  RequestResetTime(false, [&](int m) { minutes = m; }, [&] { ++failures; });
  EXPECT_EQ(backend.Pending("g_resettime.php")->Field("isWeek"), "0");
  backend.Reply("g_resettime.php", "soon");
  Step();
  EXPECT_EQ(minutes, 0);  // unreadable text counts as 0
  RequestResetTime(false, [&](int m) { minutes = m; }, [&] { ++failures; });
  backend.Fail("g_resettime.php");
  Step();
  // Only the lost request counts as a failure. The unreadable answer before it went to the success
  // callback with 0.
  EXPECT_EQ(failures, 1);

  std::optional<AdOptionsAnswer> options;
  RequestAdOptions([&](const AdOptionsAnswer& a) { options = a; }, [&] { ++failures; });
  ASSERT_NE(backend.Pending("g_ad.php"), nullptr);
  EXPECT_TRUE(backend.Pending("g_ad.php")->fields.empty());
  backend.Reply("g_ad.php", "0|1|1|0|30");
  Step();
  ASSERT_TRUE(options);
  // The last of the five parts is the reload timer. The answer with only three parts further down
  // is therefore refused as a whole.
  EXPECT_EQ(options->reloadTimer, 30);
  EXPECT_TRUE(Logged("---- AD Options - Completed"));
  // A malformed answer is a failure, so the defaults stay.
  options.reset();
  RequestAdOptions([&](const AdOptionsAnswer& a) { options = a; }, [&] { ++failures; });
  backend.Reply("g_ad.php", "0|1|1");
  Step();
  EXPECT_FALSE(options);
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(Logged("---- AD Options - Failed"));
  // A cancelled request reports nothing.
  BackendTransport::RequestId id = RequestResetTime(true, [&](int m) { minutes = m; });
  CancelBackendRequest(id);
  // Cancelling also sets the caller's id to 0, so a second cancel with the same variable cannot
  // hit another request.
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(backend.Pending("g_resettime.php"), nullptr);
}
