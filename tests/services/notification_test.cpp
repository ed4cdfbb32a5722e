// Local notifications: the manager's reminders from the hour of the menu
// visit, cancelling and rescheduling on each visit, the coupon notice at
// quit, and the stored schedule: shown while the game runs when due,
// dropped when it fell due while the game was closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/device_service.h"
#include "engine/store_service.h"
#include "engine/world.h"
#include "services/FreedesktopNotifier.h"
#include "services/NotificationManager.h"
#include "services/StoredNotificationService.h"
#include "shell/Manager.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using Clock = std::chrono::system_clock;

class RecordingNotifier : public kv::DesktopNotifier {
 public:
  explicit RecordingNotifier(std::vector<kv::NotificationContent>* shown) : shown_(shown) {}
  void show(const kv::NotificationContent& content) override { shown_->push_back(content); }

 private:
  std::vector<kv::NotificationContent>* shown_;
};

// A world whose clock the test moves; local time is UTC.
struct Device {
  kv::World world;
  kv::World::Scope scope{world};
  Clock::time_point now;
  std::vector<kv::NotificationContent> shown;
  kv::StoredNotificationService* service = nullptr;

  explicit Device(Clock::time_point start) : now(start) {
    kv::DeviceService::Of(world).set_clock([this] { return now; });
    service = &static_cast<kv::StoredNotificationService&>(world.add_service<kv::NotificationService>(
        std::make_unique<kv::StoredNotificationService>(world, std::make_unique<RecordingNotifier>(&shown))));
  }

  // Opens the main scene: a notification manager starts.
  void VisitMenu() {
    world.create_object("Notifications")->add_component<NotificationManager>();
    world.step(0.1f);
  }

  std::vector<std::pair<std::string, long>> Pending() {
    std::vector<std::pair<std::string, long>> out;
    for (const kv::PendingNotification& n : service->pending())
      out.emplace_back(n.content.title, std::chrono::duration_cast<minutes>(n.due - now).count());
    return out;
  }
};

// 2026-12-24 at the given UTC time.
Clock::time_point At(int hour, int minute) {
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 24;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return Clock::from_time_t(timegm(&tm));
}

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(NotificationTest, MenuVisitSchedulesTheRemindersForFiveInTheAfternoon) {
  struct Case {
    int hour, minute;
    long reminderHours, reminder2Hours;
  };
  for (const Case c : {Case{9, 40, 80, 128}, Case{23, 10, 66, 114}, Case{17, 0, 72, 120}}) {
    SCOPED_TRACE(c.hour);
    Device device(At(c.hour, c.minute));
    device.VisitMenu();
    const auto pending = device.Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].first, "Beat the 10th Boss!");
    EXPECT_EQ(pending[0].second, c.reminderHours * 60);
    EXPECT_EQ(pending[1].first, "Let's do a party!");
    EXPECT_EQ(pending[1].second, c.reminder2Hours * 60);
    // Both land in the 17 o'clock hour, at the minute of the visit.
    for (const kv::PendingNotification& n : device.service->pending()) {
      const kv::DateTime due = kv::Device::local_time(n.due);
      EXPECT_EQ(due.hour, 17);
      EXPECT_EQ(due.minute, c.minute);
    }
  }
}

TEST_F(NotificationTest, EachMenuVisitCancelsAndReschedules) {
  Device device(At(9, 40));
  device.VisitMenu();
  NotificationManager* manager = NotificationManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The daily and the weekly reset timer both schedule the daily notice.
  manager->ScheduleLocalNotification_Daily(NotificationManager::DailyHours(130));
  manager->ScheduleLocalNotification_Daily(NotificationManager::DailyHours(59));
  auto pending = device.Pending();
  ASSERT_EQ(pending.size(), 4u);
  EXPECT_EQ(pending[2], std::make_pair(std::string("Dailies Available!"), 3L * 60));
  EXPECT_EQ(pending[3], std::make_pair(std::string("Dailies Available!"), 1L * 60));

  // Back to the menu two hours later: the reminders count from now, the
  // daily notices are gone until the timers schedule them again.
  for (const auto& o : device.world.objects())
    if (o) device.world.destroy(o.get());
  device.world.step(0.1f);
  device.now += hours(2);
  device.VisitMenu();
  pending = device.Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].second, 78L * 60);
  EXPECT_EQ(pending[1].second, 126L * 60);
}

TEST_F(NotificationTest, DueNotificationIsShownOnceWhileTheGameRuns) {
  Device device(At(10, 0));
  device.service->initialize();
  device.service->schedule(NotificationManager::PrepareNotificationContent_Daily(), hours(1));
  device.service->schedule(NotificationManager::PrepareNotificationContent_Coupon(), hours(3));
  device.now += minutes(59);
  device.world.step(0.1f);
  EXPECT_TRUE(device.shown.empty());
  device.now += minutes(1);
  device.world.step(0.1f);
  device.world.step(0.1f);
  ASSERT_EQ(device.shown.size(), 1u);
  EXPECT_EQ(device.shown[0], NotificationManager::PrepareNotificationContent_Daily());
  ASSERT_EQ(device.Pending().size(), 1u);
  EXPECT_EQ(device.Pending()[0].first, "Few Tickets Away!");
}

TEST_F(NotificationTest, ScheduleOutlivesTheRunAndWhatFellDueMeanwhileIsDropped) {
  std::string stored;
  {
    Device first(At(10, 0));
    first.service->schedule(NotificationManager::PrepareNotificationContent_Daily(), hours(1));
    first.service->schedule(NotificationManager::PrepareNotificationContent_Reminder(), hours(5));
    stored = kv::StoreService::Of(first.world).get_string(kv::StoredNotificationService::kStoreKey);
  }
  // The game was closed for two hours: the daily notice fell due unseen.
  Device second(At(12, 0));
  kv::StoreService::Of(second.world).set_string(kv::StoredNotificationService::kStoreKey, stored);
  second.service->initialize();
  second.world.step(0.1f);
  EXPECT_TRUE(second.shown.empty());
  const auto pending = second.Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0], std::make_pair(std::string("Beat the 10th Boss!"), 3L * 60));
  // Ids go on from the last run's, so a listing never shows one twice.
  const std::string id = second.service->schedule(NotificationManager::PrepareNotificationContent_Daily(), hours(1));
  EXPECT_EQ(id, "3");
  // An unreadable schedule is dropped, not carried along.
  Device third(At(12, 0));
  kv::StoreService::Of(third.world).set_string(kv::StoredNotificationService::kStoreKey, "{not json");
  EXPECT_TRUE(third.service->pending().empty());
}

TEST_F(NotificationTest, QuitCloseToACouponSchedulesTheCouponNotice) {
  struct Case {
    int tickets;
    bool scheduled;
  };
  for (const Case c : {Case{53, true}, Case{51, false}}) {
    SCOPED_TRACE(c.tickets);
    Device device(At(14, 0));
    device.VisitMenu();
    Manager::RunOnStart(device.world);
    kv::StoreService::Of(device.world).set_int("tickets", c.tickets);
    kv::DeviceService::Of(device.world).run_quit_handlers();
    const auto pending = device.Pending();
    ASSERT_EQ(pending.size(), c.scheduled ? 3u : 2u);
    if (c.scheduled) {
      EXPECT_EQ(pending[2], std::make_pair(std::string("Few Tickets Away!"), 27L * 60));
    }
  }
}

TEST(FreedesktopNotifier, WithoutAServiceItLogsOnceAndDrops) {
  kv::FreedesktopNotifier notifier("unix:path=/nonexistent/korvane-test-bus");
  notifier.show(NotificationManager::PrepareNotificationContent_Daily());
  EXPECT_TRUE(notifier.unavailable());
  notifier.show(NotificationManager::PrepareNotificationContent_Coupon());
  notifier.poll();
  EXPECT_EQ(notifier.delivered(), 0);
  EXPECT_FALSE(notifier.waiting());
}

}  // namespace
