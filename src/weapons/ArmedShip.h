#pragma once

#include "core/Entity.h"

// The ship a weapon manager fires for. When the ship may shoot again (after a
// hit, an upgrade, a revive) the manager ends the ship's invincibility.
class ArmedShip : public Entity {
 public:
  virtual void StopInvincible(bool force) = 0;
};
