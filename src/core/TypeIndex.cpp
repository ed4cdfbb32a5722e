/*
 * Creates a world's index on first request and numbers the listed classes from 0 upwards, each
 * number being a position in lists_.
 */
#include "core/TypeIndex.h"

#include <memory>

TypeIndex& TypeIndex::Of(kv::World& world) {
  if (auto* index = world.service<TypeIndex>()) return *index;
  return world.add_service(std::make_unique<TypeIndex>());
}

int TypeIndex::NextId() {
  static int next = 0;
  return next++;
}
