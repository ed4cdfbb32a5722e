/*
 * Hands out one ShellHooks per world, creating it on first request.
 */
#include "shell/ShellHooks.h"

#include <memory>

ShellHooks& ShellHooks::Of(kv::World& world) {
  if (auto* hooks = world.service<ShellHooks>()) return *hooks;
  return world.add_service(std::make_unique<ShellHooks>());
}
