#pragma once

#include "engine/component.h"

// Optional extra behaviour of a special boss; every hook is empty here.
class BossBehaviour : public kv::Component {
 public:
  virtual void Spawn() {}
  virtual void GetDestroyed() {}
  virtual void StartShooting() {}
  virtual void StopShooting() {}
  virtual void AddedCollider() {}
  virtual void RemovedCollider() {}
};
