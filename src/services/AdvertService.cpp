/*
 * Looks up the world's advert service, adding a local one when none is installed.
 */
#include "services/AdvertService.h"

#include "services/LocalAdvertService.h"

namespace kv {

AdvertService& AdvertService::Of(World& world) {
  if (auto* service = world.service<AdvertService>()) return *service;
  return world.add_service<AdvertService>(std::make_unique<LocalAdvertService>());
}

// Null if the world has no service yet or another kind.
LocalAdvertService* LocalAdvertService::Find(World& world) {
  return dynamic_cast<LocalAdvertService*>(world.service<AdvertService>());
}

}  // namespace kv
