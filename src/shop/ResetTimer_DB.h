#pragma once

#include <string>
#include <vector>

#include "backend/BackendTransport.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/text.h"

// A label counting down to the backend's next daily or weekly reset. It
// asks the backend again a minute after every answer or failure, and the
// first text it builds schedules the daily reminder.
class ResetTimer_DB : public kv::Component {
 public:
  bool isWeek = false;
  std::vector<kv::Ref<kv::Text>> timeTexts;
  float refreshTime = 60.0f;
  bool notificationSet = false;

  void RequestRefresh();
  void RefreshUI(int timeLeft);

  // "3d 8h 15m" for a week, "2h 5m" for a day.
  static std::string TimeText(int timeLeft, bool isWeek);

 protected:
  void on_enable() override;
  void on_destroy() override;

 private:
  kv::Routine RefreshLater();
  BackendTransport::RequestId request_ = 0;
};
