#pragma once

#include "engine/scene_singleton.h"
#include "core/LocalNotifications.h"
#include "services/NotificationService.h"

// Prepares the contents of the game's local notifications and schedules them
// through the device's notification service. Holds no state: the pending
// notifications live in the service. Every start of the main scene cancels
// them all and schedules the two reminders again, so the reminders count
// from the last visit of the menu.
class NotificationManager : public kv::SceneSingleton<NotificationManager>, public LocalNotifications {
 public:
  // The coupon notice of the quit step.
  void ScheduleCouponReminder(int hours) override { ScheduleLocalNotification_Coupon(hours); }

  void ScheduleLocalNotification_Daily(int hourLeft);
  void ScheduleLocalNotification_Coupon(int hourLeft);
  void ScheduleLocalNotification_Reminder(int hourLeft);
  void ScheduleLocalNotification_Reminder2(int hourLeft);

  static kv::NotificationContent PrepareNotificationContent_Daily();
  static kv::NotificationContent PrepareNotificationContent_Coupon();
  static kv::NotificationContent PrepareNotificationContent_Reminder();
  static kv::NotificationContent PrepareNotificationContent_Reminder2();

  // Logs the id, title and body of every pending notification.
  void GetPendingLocalNotifications();

  // Hours from a moment in `localHour` (0..23) to the 17 o'clock hour three
  // days later (reminder) and five days later (reminder two).
  static int ReminderHours(int localHour) { return 89 - localHour; }
  static int Reminder2Hours(int localHour) { return 137 - localHour; }
  // Hours until a daily reset `minutesUntilReset` away, rounded past it.
  static int DailyHours(int minutesUntilReset) { return minutesUntilReset / 60 + 1; }

  // Schedules in a world that may have no current scene (the quit step).
  static void Schedule(kv::World& world, const kv::NotificationContent& content, int hourLeft);

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;
};
