#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backend/BackendAnswers.h"
#include "backend/BackendTransport.h"

// The single requests that other classes send with the backend's
// conventions: the reset timers ("g_resettime.php") and the advertising
// options ("g_ad.php", under the ads-options base address). Failures are
// logged with the transport's error text before `failed` runs.

// The script addresses, from the world's settings.
std::string BackendScriptUrl(const std::string& script);
std::string AdOptionsScriptUrl(const std::string& script);

// Minutes until the next weekly or daily reset.
BackendTransport::RequestId RequestResetTime(bool isWeek, std::function<void(int minutes)> answered,
                                             std::function<void()> failed = {});

// The advertising options; a malformed answer counts as a failure.
BackendTransport::RequestId RequestAdOptions(std::function<void(const AdOptionsAnswer&)> answered,
                                             std::function<void()> failed = {});

// Cancels a pending request of the current world; the id becomes 0.
void CancelBackendRequest(BackendTransport::RequestId& id);

// The retry rule of the backend classes: the next wait is `nextfailureTimer`,
// which then grows by 2 while it is at most 10 (5, 7, 9, 11, 11, ...).
float NextFailureDelay(float& nextfailureTimer);
