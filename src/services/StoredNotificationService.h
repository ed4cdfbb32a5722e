#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "services/DesktopNotifier.h"
#include "services/NotificationService.h"

namespace kv {

// Local notifications of the desktop build. The schedule is kept in the
// store with each notification's due time, so it outlives the run; while the
// game runs, a notification that falls due is handed to the notifier and
// leaves the schedule. One that fell due while the game was closed is
// dropped when the schedule is read back: the player is here already.
class StoredNotificationService : public NotificationService {
 public:
  // The store key that holds the schedule.
  static constexpr const char* kStoreKey = "LocalNotifications";

  StoredNotificationService(World& world, std::unique_ptr<DesktopNotifier> notifier);

  bool initialized() const override { return initialized_; }
  void initialize() override;
  void cancel_all() override;
  std::string schedule(const NotificationContent& content, std::chrono::seconds delay) override;
  std::vector<PendingNotification> pending() override;
  void poll(World& world) override;

  DesktopNotifier& notifier() { return *notifier_; }

 private:
  std::chrono::system_clock::time_point now() const;
  // Reads the schedule from the store once, dropping what was missed.
  void load();
  void save();

  World* world_;
  std::unique_ptr<DesktopNotifier> notifier_;
  bool initialized_ = false;
  bool loaded_ = false;
  long long next_id_ = 1;
  std::vector<PendingNotification> pending_;
};

}  // namespace kv
