#pragma once

#include "core/Services.h"

// The device's local reminders, answered by the notification component of
// the scene once the app has one; until then nothing is scheduled.
class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  // The reminder that a coupon is a few tickets away, this many hours ahead.
  virtual void ScheduleCouponReminder(int hours) = 0;

  static LocalNotifications* In(const kv::World& world) { return Services::Find<LocalNotifications>(world); }
};
