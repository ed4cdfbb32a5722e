#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace kv {

struct NotificationContent {
  std::string title;
  std::string body;
  std::string category;

  bool operator==(const NotificationContent&) const = default;
};

struct PendingNotification {
  std::string id;
  NotificationContent content;
  std::chrono::system_clock::time_point due;
};

// The device's local notifications: scheduled by the game, shown by the
// device when they fall due. Main thread only; whatever the service does
// elsewhere, it reports back during poll().
class NotificationService : public Service {
 public:
  virtual bool initialized() const = 0;
  virtual void initialize() = 0;
  virtual void cancel_all() = 0;
  // Returns the id of the new pending notification.
  virtual std::string schedule(const NotificationContent& content, std::chrono::seconds delay) = 0;
  virtual std::vector<PendingNotification> pending() = 0;

  // The world's service; a world without one gets a stored service whose
  // notifications are only logged when they fall due.
  static NotificationService& Of(World& world);
};

}  // namespace kv
