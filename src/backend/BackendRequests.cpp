/*
 * Sends the reset-time and advert-options requests and holds the address, cancel and retry
 * helpers. A request takes its base address from the current world's settings, goes out through
 * that world's BackendTransport, and has its answer parsed before the caller's callback sees it.
 * Either callback may be empty.
 */
#include "backend/BackendRequests.h"

#include "engine/device_service.h"
#include "engine/log.h"

namespace {

// Dereferenced without a check, so a world must be current when these functions are called.
kv::World& CurrentWorld() { return *kv::World::current(); }

}  // namespace

std::string BackendScriptUrl(const std::string& script) {
  return kv::SettingsService::Of(CurrentWorld()).backend_base_address + script;
}

std::string AdOptionsScriptUrl(const std::string& script) {
  return kv::SettingsService::Of(CurrentWorld()).ads_options_base_address + script;
}

BackendTransport::RequestId RequestResetTime(bool isWeek, std::function<void(int minutes)> answered,
                                             std::function<void()> failed) {
  return BackendTransport::Of(CurrentWorld())
      .Post(BackendScriptUrl("g_resettime.php"), {{"isWeek", isWeek ? "1" : "0"}},
            [isWeek, answered = std::move(answered), failed = std::move(failed)](const BackendTransport::Answer& a) {
              if (!a.ok) {
                kv::log_info("---- Reset Time - Failed ({}): {}", isWeek ? "week" : "day", a.error);
                if (failed) failed();
                return;
              }
              // Unreadable text reaches `answered` as 0 minutes; `failed` is kept for requests
              // that did not succeed.
              if (answered) answered(ParseResetTime(a.text));
            });
}

BackendTransport::RequestId RequestAdOptions(std::function<void(const AdOptionsAnswer&)> answered,
                                             std::function<void()> failed) {
  return BackendTransport::Of(CurrentWorld())
      .Post(AdOptionsScriptUrl("g_ad.php"), {},
            [answered = std::move(answered), failed = std::move(failed)](const BackendTransport::Answer& a) {
              std::optional<AdOptionsAnswer> options;
              if (a.ok) options = ParseAdOptions(a.text);
              // Still empty after a failed request and after an unreadable answer, so both take
              // this path.
              if (!options) {
                kv::log_info("---- AD Options - Failed: {}", a.ok ? "unreadable answer \"" + a.text + "\"" : a.error);
                if (failed) failed();
                return;
              }
              kv::log_info("---- AD Options - Completed");
              if (answered) answered(*options);
            });
}

void CancelBackendRequest(BackendTransport::RequestId& id) {
  if (id != 0) BackendTransport::Of(CurrentWorld()).Cancel(id);
  id = 0;
}

float NextFailureDelay(float& nextfailureTimer) {
  const float delay = nextfailureTimer;
  // The test uses the wait before it grows: 9 becomes 11, and 11 then stays.
  if (delay <= 10) nextfailureTimer += 2;
  return delay;
}
