#include "shop/ResetTimer_DB.h"

#include "backend/BackendRequests.h"
#include "services/NotificationManager.h"

namespace {

// Floor division and its remainder, so that a late answer below 0 still
// reads as a time.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

}  // namespace

// NOTE: a timer switched off loses its waiting routine; switched on again,
// it asks at once unless an answer is still on its way.
void ResetTimer_DB::on_enable() {
  if (request_ == 0) RequestRefresh();
}

void ResetTimer_DB::on_destroy() { CancelBackendRequest(request_); }

void ResetTimer_DB::RequestRefresh() {
  kv::Ref<ResetTimer_DB> self = this;
  request_ = RequestResetTime(
      isWeek,
      [self](int minutes) {
        if (ResetTimer_DB* timer = self.get()) {
          timer->request_ = 0;
          timer->RefreshUI(minutes);
          timer->start_routine(timer->RefreshLater());
        }
      },
      [self] {
        if (ResetTimer_DB* timer = self.get()) {
          timer->request_ = 0;
          timer->start_routine(timer->RefreshLater());
        }
      });
}

kv::Routine ResetTimer_DB::RefreshLater() {
  co_await kv::wait_realtime(refreshTime);
  RequestRefresh();
}

std::string ResetTimer_DB::TimeText(int timeLeft, bool isWeek) {
  std::string text;
  int hours = FloorDiv(timeLeft, 60);
  if (isWeek) {
    text = std::to_string(FloorDiv(timeLeft, 1440)) + "d ";
    hours = FloorMod(hours, 24);
  }
  return text + std::to_string(hours) + "h " + std::to_string(FloorMod(timeLeft, 60)) + "m";
}

void ResetTimer_DB::RefreshUI(int timeLeft) {
  const std::string text = TimeText(timeLeft, isWeek);
  if (!notificationSet) {
    notificationSet = true;
    if (NotificationManager* notifications = NotificationManager::Instance())
      notifications->ScheduleLocalNotification_Daily(FloorDiv(timeLeft, 60) + 1);
  }
  for (const kv::Ref<kv::Text>& label : timeTexts)
    if (kv::Text* t = label.get()) t->set_text(text);
}
