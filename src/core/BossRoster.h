#pragma once

#include <cstddef>

#include "core/Services.h"

class Entity;

// The bosses of the level being fought, answered by the roster of the scene.
class BossRoster {
 public:
  virtual ~BossRoster() = default;
  virtual std::size_t BossCount() const = 0;
  // Null for a boss destroyed since the list last changed.
  virtual Entity* BossAt(std::size_t index) const = 0;

  static BossRoster* In(const kv::World& world) { return Services::Find<BossRoster>(world); }
};
