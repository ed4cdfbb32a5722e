// The app manager: start-up steps, play-time accounting, what a match reads
// from it, outside links with the mail escaping, and the quit hook.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/LocalNotifications.h"
#include "core/Prefs.h"
#include "core/Window.h"
#include "engine/device_service.h"
#include "engine/world.h"
#include "shell/AppOpenData.h"
#include "shell/Manager.h"

namespace {

// The fixture gives every test its own world and a way to replay a start of the main scene in it.
// StartMenu rebuilds the manager and both windows, Play runs time between two starts, and the
// tests then read the stored Prefs. The two content pointers refer to the windows of the latest
// start only, so they must be read after StartMenu, not kept across it.
class ManagerTest : public ::testing::Test {
 protected:
  kv::World world;
  // Members are destroyed in reverse order, so the scope ends before the world it makes current.
  // Swapping these two declarations would break that.
  kv::World::Scope scope{world};
  kv::GameObject* updateWindow = nullptr;
  kv::GameObject* rateWindow = nullptr;

  // A window without animations: it shows its content at once.
  Window* MakeWindow(const char* name, kv::GameObject*& content) {
    kv::GameObject* object = world.create_object(name);
    content = world.create_object("Content", object);
    // The content starts hidden, so an active content object later proves that the manager opened
    // this window.
    content->set_active(false);
    auto* window = object->add_component<Window>();
    window->content = content;
    return window;
  }

  // A main-scene start: the old manager and windows go, new ones come.
  Manager* StartMenu() {
    // The windows are created without a parent, so they don't go with the manager and have to be
    // removed by name as well. On the first call there is nothing to find.
    for (const char* name : {"Manager", "Update Window", "Rate Window"})
      if (kv::GameObject* old = world.find(name)) world.destroy(old);
    // A step of zero seconds runs a frame between the removal and the rebuild without adding play
    // time to the totals under test.
    world.step(0.0f);
    // The manager wakes only when this scope closes on return. By then its windows and texts are
    // assigned, and its start-up steps have run before the caller goes on.
    kv::World::BuildScope build(world);
    kv::GameObject* object = world.create_object("Manager");
    auto* manager = object->add_component<Manager>();
    manager->updateWindow = MakeWindow("Update Window", updateWindow);
    manager->rateWindow = MakeWindow("Rate Window", rateWindow);
    manager->versionText = world.create_object("Version", object)->add_component<kv::Text>();
    manager->versionTextUpdate = world.create_object("Version Update", object)->add_component<kv::Text>();
    return manager;
  }

  // Runs `realSeconds` at the given time scale.
  void Play(float realSeconds, float timescale = 1.0f) {
    world.time().time_scale = timescale;
    // The time is cut into quarter-second steps, and the added half rounds to the nearest count:
    // 10 s gives 40 steps. Each step is in real seconds, so at scale 3 it adds 0.75 game seconds.
    for (int i = 0; i < static_cast<int>(realSeconds * 4.0f + 0.5f); ++i) world.step(0.25f);
  }
};

TEST_F(ManagerTest, StartUpSteps) {
  // The clock runs at first, so the 0 checked below can only come from the manager's start-up.
  world.time().time_scale = 1.0f;
  Manager* manager = StartMenu();
  EXPECT_EQ(Prefs::GetString("ver"), "1.0");
  EXPECT_EQ(manager->versionText->text, "Ver 1.0");
  EXPECT_EQ(manager->versionTextUpdate->text, "Ver 1.0");
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_TRUE(updateWindow->active_self());

  // Closing the window stores a key that contains the version. The next start finds the key and
  // leaves the window shut.
  manager->ClosedUpdate();
  EXPECT_TRUE(Prefs::HasKey("Update_1.0"));
  StartMenu();
  EXPECT_FALSE(updateWindow->active_self());
}

TEST_F(ManagerTest, RatingPromptNeedsVisitsPlayAndNoAnswer) {
  struct Case {
    int menuOpens;
    int previousGametime;
    bool rated;
    bool shown;
  };
  // The first row meets every condition: a stored count of 7, some earlier play and no answer.
  // Each other row breaks just one of them: a count of 6, no play time, or an answer already given
  // despite 9 visits.
  for (const Case& c : {Case{7, 30, false, true}, Case{6, 30, false, false}, Case{7, 0, false, false},
                        Case{9, 30, true, false}}) {
    SCOPED_TRACE(c.menuOpens);
    Prefs::SetInt("menuOpens", c.menuOpens);
    Prefs::SetInt("previous_gametime", c.previousGametime);
    if (c.rated) {
      Prefs::SetInt("RateUs", 1);
    } else {
      Prefs::DeleteKey("RateUs");
    }
    // The stored values must be in place before this call, because the decision to show the window
    // is taken during start-up.
    StartMenu();
    EXPECT_EQ(rateWindow->active_self(), c.shown);
  }
  Manager::Instance()->ClosedRate();
  EXPECT_EQ(Prefs::GetInt("RateUs"), 1);
}

TEST_F(ManagerTest, PlayTimeCountsMatchesOnly) {
  world.create_object("AppOpenData")->add_component<AppOpenData>();
  Prefs::SetInt("gametime", 100);
  StartMenu();
  // Nothing has been played yet, so the first start leaves the stored total as it was.
  EXPECT_EQ(Prefs::GetInt("gametime"), 100);
  EXPECT_EQ(Prefs::GetInt("previous_gametime"), 0);

  Play(10.0f);  // a match
  StartMenu();
  // Forty steps of 0.25 s at scale 1 add 10 to the stored 100.
  EXPECT_EQ(Prefs::GetInt("gametime"), 110);
  EXPECT_EQ(Prefs::GetInt("previous_gametime"), 10);

  Play(4.0f, 0.0f);  // time in the menu: the time scale is 0
  StartMenu();
  EXPECT_EQ(Prefs::GetInt("gametime"), 110);

  // Two real seconds are 8 steps of 0.25 s, and at scale 3 they make 6 game seconds, so 110
  // becomes 116.
  Play(2.0f, 3.0f);  // a fast match counts game seconds
  StartMenu();
  EXPECT_EQ(Prefs::GetInt("gametime"), 116);
}

TEST_F(ManagerTest, NewAppRunStartsCountingAgain) {
  Prefs::SetInt("gametime", 50);
  Prefs::SetInt("previous_gametime", 40);  // left by the last run
  // Game time begins at zero in a new run, so the 40 seconds counted in the last run must not be
  // taken off the new play time. All 5 seconds are added, giving 55 from 50.
  AppOpenData::CountAppStart();
  Play(5.0f);
  StartMenu();
  EXPECT_EQ(Prefs::GetInt("gametime"), 55);
}

TEST_F(ManagerTest, WhatAMatchReads) {
  Manager* manager = StartMenu();
  const MatchOptions& match = MatchOptions::Of(world);
  ASSERT_EQ(&match, manager) << "the manager answers for the options";
  manager->gameTimescale = 3.0f;
  EXPECT_EQ(match.GameTimescale(), 3.0f);
  // The chosen speed is only a stored value until this call copies it to the world's clock, which
  // start-up had set to 0.
  manager->StartTimescale();
  EXPECT_EQ(world.time().time_scale, 3.0f);

  manager->isPaused = true;
  EXPECT_TRUE(match.IsPaused());
  manager->isPaused = false;
  EXPECT_FALSE(match.IsPaused());

  manager->addFireEffect = false;
  EXPECT_FALSE(match.FireEffect());

  manager->SetPlayerSwitch(true);
  EXPECT_TRUE(manager->playerSwitch);
}

TEST_F(ManagerTest, VibrationReachesTheDevice) {
  std::vector<int> buzzes;
  // The handler records each request in place of a real device, so the number of entries is the
  // number of vibrations.
  kv::DeviceService::Of(world).set_vibrate_handler([&](int ms) { buzzes.push_back(ms); });
  Manager* manager = StartMenu();
  MatchOptions& match = MatchOptions::Of(world);
  EXPECT_FALSE(match.Vibration());
  manager->vibrate = true;
  EXPECT_TRUE(match.Vibration());
  match.VibrateOnce();
  EXPECT_EQ(buzzes.size(), 1u);
}

TEST_F(ManagerTest, ReloadMenuLoadsTheMainScene) {
  int builds = 0;
  world.register_scene(1, [&](kv::World& w) {
    ++builds;
    w.create_object("Manager")->add_component<Manager>();
  });
  world.load_scene_now(1);
  Manager* first = Manager::Instance();
  ASSERT_NE(first, nullptr);
  first->isPaused = true;
  // This marks the first manager. Finding "1.0" after the reload shows that a new object answers,
  // which comparing addresses could not prove, as memory can be reused.
  first->update = "old";
  first->ReloadMenu();
  world.step(0.1f);
  EXPECT_EQ(builds, 2);
  ASSERT_NE(Manager::Instance(), nullptr);
  EXPECT_EQ(Manager::Instance()->update, "1.0");  // a new manager
  world.step(0.1f);
  EXPECT_EQ(&MatchOptions::Of(world), Manager::Instance()) << "the new manager answers";
  EXPECT_FALSE(MatchOptions::Of(world).IsPaused());
}

TEST_F(ManagerTest, LinksOpenTheirSettings) {
  std::vector<std::string> opened;
  // The launcher keeps each address and reports success, so nothing is really opened.
  kv::DeviceService::Of(world).set_launcher([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Manager* manager = StartMenu();
  const kv::Settings::Links& links = kv::SettingsService::Of(world).links;
  manager->OpenStore();
  manager->OpenSoundCloud();
  manager->OpenDiscord();
  manager->OpenPrivacyPolicy();
  manager->OpenDonation();
  manager->Rate();
  manager->OpenEmail();
  // The order follows the calls above, since the whole list is compared at once.
  const std::vector<std::string> want = {links.other_game_store_page, links.music_page,
                                         links.community_chat_invite, links.privacy_policy,
                                         links.donation_page,         links.store_page,
                                         "mailto:" + links.contact_address + "?subject=Korvane&body="};
  EXPECT_EQ(opened, want);
  // Rate both opens the store page and stores the answer that keeps the rating window from showing
  // again.
  EXPECT_EQ(Prefs::GetInt("RateUs"), 1);
}

TEST(MailEscaping, EscapeTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Letters and the marks - _ . ~ pass through, and other bytes become a percent sign with two hex
  // digits. A space is %20, not a plus. The accented letter is two bytes in UTF-8, so it yields
  // two escapes, and both bytes lie above 0x7F, where a signed char would be negative.
  for (const Case& c : {Case{"Korvane", "Korvane"}, Case{"", ""}, Case{"a b", "a%20b"}, Case{"a+b", "a%2Bb"},
                        Case{"x&y=z?", "x%26y%3Dz%3F"}, Case{"50%", "50%25"}, Case{"-_.~", "-_.~"},
                        Case{"line\nbreak", "line%0Abreak"}, Case{"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Manager::MyEscapeURL(c.in), c.out);
  }
  EXPECT_EQ(Manager::EmailLink("help@korvane.example"), "mailto:help@korvane.example?subject=Korvane&body=");
}

TEST(QuitHook, CouponReminderHours) {
  struct Case {
    int tickets, hour, hours;
  };
  // For the counts 52 to 59 used here the result is 41 minus the hour, which lands on 17:00 the
  // next day: 41 - 14 = 27 and 41 - 23 = 18. The value -1 means no reminder, as for 0, 51 and 60.
  for (const Case& c : {Case{55, 14, 27}, Case{53, 14, 27}, Case{51, 14, -1}, Case{52, 0, 41}, Case{59, 23, 18},
                        Case{60, 10, -1}, Case{0, 10, -1}}) {
    SCOPED_TRACE(c.tickets);
    EXPECT_EQ(Manager::CouponReminderHours(c.tickets, c.hour), c.hours);
  }
}

// Stands for the notification service: records the reminders asked for.
class RecordingNotifications : public kv::Component, public LocalNotifications {
 public:
  // The test owns this list and must set the pointer before a reminder is asked for.
  std::vector<int>* scheduled = nullptr;
  void ScheduleCouponReminder(int hours) override { scheduled->push_back(hours); }

 protected:
  void awake() override { Services::Provide<LocalNotifications>(*this, *this); }
};

TEST_F(ManagerTest, QuitSchedulesTheCouponReminderOnce) {
  std::vector<int> scheduled;
  world.create_object("Notifications")->add_component<RecordingNotifications>()->scheduled = &scheduled;
  kv::Device& device = kv::DeviceService::Of(world);
  Manager::RunOnStart(world);
  Manager::RunOnStart(world);  // registers once
  Prefs::SetInt("tickets", 55);
  {
    // Quitting happens after the frame loop, with no world current.
    kv::World other;
    // Another world is current while the handlers run, so the hook has to reach the tickets and
    // the notification service through the world it was registered with.
    kv::World::Scope elsewhere(other);
    device.run_quit_handlers();
  }
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0], 41 - device.local_now().hour);
}

TEST_F(ManagerTest, QuitFarFromACouponSchedulesNothing) {
  std::vector<int> scheduled;
  world.create_object("Notifications")->add_component<RecordingNotifications>()->scheduled = &scheduled;
  Manager::RunOnStart(world);
  // With 51 tickets the hour calculation gives -1, which must not be passed on as a delay.
  Prefs::SetInt("tickets", 51);
  kv::DeviceService::Of(world).run_quit_handlers();
  EXPECT_TRUE(scheduled.empty());
}

}  // namespace
