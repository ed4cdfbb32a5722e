/*
 * Finds the world's ModeHooks service, adding an empty one on first use.
 */
#include "modes/ModeHooks.h"

#include <memory>

ModeHooks& ModeHooks::Of(kv::World& world) {
  if (auto* hooks = world.service<ModeHooks>()) return *hooks;
  return world.add_service(std::make_unique<ModeHooks>());
}

ModeHooks& ModeHooks::Current() { return Of(*kv::World::current()); }
