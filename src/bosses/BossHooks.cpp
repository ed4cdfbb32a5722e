/*
 * Finds the world's shared hooks, creating them on first use, and takes the local calendar day
 * when no provider is set.
 */
#include "bosses/BossHooks.h"

#include <ctime>
#include <memory>

int BossHooks::DayOfMonth() const {
  if (dayOfMonth) return dayOfMonth();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

BossHooks& BossHooks::Of(kv::World& world) {
  if (auto* hooks = world.service<BossHooks>()) return *hooks;
  return world.add_service(std::make_unique<BossHooks>());
}
