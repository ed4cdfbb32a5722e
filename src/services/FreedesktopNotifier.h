#pragma once

#include <string>
#include <vector>

#include "services/DesktopNotifier.h"

struct DBusConnection;
struct DBusPendingCall;

namespace kv {

// Shows notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Nothing blocks the
// frame but the connection itself, made once on the first notification:
// calls are queued, poll() writes and reads without waiting, and the answers
// are read as they come. Where no service answers (no session bus, nobody
// owning the name, an error reply), that is logged once and every
// notification from then on is dropped.
class FreedesktopNotifier : public DesktopNotifier {
 public:
  // `bus_address` empty: the session bus of the environment.
  explicit FreedesktopNotifier(std::string bus_address = {}, std::string app_name = "Korvane");
  ~FreedesktopNotifier() override;
  FreedesktopNotifier(const FreedesktopNotifier&) = delete;
  FreedesktopNotifier& operator=(const FreedesktopNotifier&) = delete;

  void show(const NotificationContent& content) override;
  void poll() override;

  bool unavailable() const { return unavailable_; }
  // Notifications the service accepted (for inspection).
  int delivered() const { return delivered_; }
  bool waiting() const { return !calls_.empty(); }

  static constexpr int kReplyTimeoutMs = 5000;

 private:
  bool connect();
  void give_up(const std::string& why);

  std::string bus_address_;
  std::string app_name_;
  DBusConnection* connection_ = nullptr;
  std::vector<DBusPendingCall*> calls_;
  bool unavailable_ = false;
  int delivered_ = 0;
};

}  // namespace kv
