#pragma once

#include "core/Services.h"

class Boss;

// What the bosses and shots need to know of a running online match,
// answered by the online play layer while one runs.
class OnlineArena {
 public:
  virtual ~OnlineArena() = default;
  // This device shows the playground turned half a turn (the joiner).
  virtual bool IsFlipped() const = 0;
  // An online boss's health reached 0; `forced` when another device's report
  // destroyed it.
  virtual void OnlineBossDestroyed(Boss& boss, bool forced) = 0;

  static OnlineArena* In(const kv::World& world) { return Services::Find<OnlineArena>(world); }
};
