#pragma once

#include "services/NotificationService.h"

namespace kv {

// Puts one notification on the desktop now. Asynchronous: show() returns at
// once, poll() (once a frame) collects the answers.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual void show(const NotificationContent& content) = 0;
  virtual void poll() {}
};

// Writes the notification to the log; for worlds without a desktop.
class LogNotifier : public DesktopNotifier {
 public:
  void show(const NotificationContent& content) override;
};

}  // namespace kv
