#pragma once

#include "engine/component.h"

// Removes a boss's own explosion object once its sequence has played, since
// the explosion steps out of the boss and would otherwise outlive it.
class ExplosionCleanup : public kv::Component {
 protected:
  void update() override;

 private:
  bool seenRunning_ = false;
};
