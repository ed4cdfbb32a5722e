#pragma once

#include <functional>

#include "engine/world.h"

// What the app shell needs from subsystems built later. Each fills in its
// part when it comes alive; until then the calls do nothing.
struct ShellHooks : kv::Service {
  // Local notifications: schedule the coupon reminder this many hours ahead.
  std::function<void(int hours)> scheduleCouponReminder;
  // Manager::RunOnStart has registered the quit hook of this world.
  bool quitHookRegistered = false;

  static ShellHooks& Of(kv::World& world);
};
