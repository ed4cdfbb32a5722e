/*
 * Finds the hooks service of a world and adds one with default values on first request.
 */
#include "core/MatchHooks.h"

#include <memory>

MatchHooks& MatchHooks::Of(kv::World& world) {
  if (auto* hooks = world.service<MatchHooks>()) return *hooks;
  return world.add_service(std::make_unique<MatchHooks>());
}

MatchHooks& MatchHooks::Current() { return Of(*kv::World::current()); }
