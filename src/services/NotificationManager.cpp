/*
 * Supplies the texts of the game's local notifications and hands them, with a delay in hours, to
 * the world's notification service. Starting the component wipes the pending schedule and queues
 * both reminders afresh, while the daily and coupon notices are scheduled only on request. From
 * awake to destruction it is also registered as the LocalNotifications provider, through which
 * other code can ask for the coupon notice.
 */
#include "services/NotificationManager.h"

#include <chrono>

#include "engine/device_service.h"
#include "engine/log.h"

kv::NotificationContent NotificationManager::PrepareNotificationContent_Daily() {
  return {"Dailies Available!", "Collect free Tickets and defeat the Daily Boss!", "notification.category.daily"};
}

kv::NotificationContent NotificationManager::PrepareNotificationContent_Coupon() {
  return {"Few Tickets Away!", "You are so close to get a new Coupon!", "notification.category.coupon"};
}

kv::NotificationContent NotificationManager::PrepareNotificationContent_Reminder() {
  return {"Beat the 10th Boss!", "Jump in and try to defeat all the bosses!", "notification.category.reminder"};
}

kv::NotificationContent NotificationManager::PrepareNotificationContent_Reminder2() {
  return {"Let's do a party!", "Play some Boss Fights with your friends!", "notification.category.remindertwo"};
}

void NotificationManager::Schedule(kv::World& world, const kv::NotificationContent& content, int hourLeft) {
  // The hours convert to the seconds the service takes, so 2 becomes 7200.
  kv::NotificationService::Of(world).schedule(content, std::chrono::hours(hourLeft));
}

void NotificationManager::ScheduleLocalNotification_Daily(int hourLeft) {
  Schedule(world(), PrepareNotificationContent_Daily(), hourLeft);
}

void NotificationManager::ScheduleLocalNotification_Coupon(int hourLeft) {
  Schedule(world(), PrepareNotificationContent_Coupon(), hourLeft);
}

void NotificationManager::ScheduleLocalNotification_Reminder(int hourLeft) {
  Schedule(world(), PrepareNotificationContent_Reminder(), hourLeft);
}

void NotificationManager::ScheduleLocalNotification_Reminder2(int hourLeft) {
  Schedule(world(), PrepareNotificationContent_Reminder2(), hourLeft);
}

void NotificationManager::GetPendingLocalNotifications() {
  for (const kv::PendingNotification& n : kv::NotificationService::Of(world()).pending()) {
    kv::log_info("Notification request ID: {}", n.id);
    kv::log_info("Notification title: {}", n.content.title);
    kv::log_info("Notification body: {}", n.content.body);
  }
}

void NotificationManager::awake() { Services::Provide<LocalNotifications>(*this, *this); }

// Undoes the registration made in awake(), so the two must stay paired.
void NotificationManager::on_destroy() { Services::Withdraw<LocalNotifications>(*this, *this); }

void NotificationManager::start() {
  kv::NotificationService& service = kv::NotificationService::Of(world());
  if (!service.initialized()) service.initialize();
  // Must come before the scheduling below, or it would remove the new reminders too. Without it
  // each start would add another pair.
  service.cancel_all();
  const int hour = kv::DeviceService::Of(world()).local_now().hour;
  // At 20 o'clock this gives 89 - 20 = 69 hours, which is three days less three hours and so lands
  // in the 17 o'clock hour. The second reminder gets 137 - 20 = 117 hours, two days later.
  ScheduleLocalNotification_Reminder(ReminderHours(hour));
  ScheduleLocalNotification_Reminder2(Reminder2Hours(hour));
}
