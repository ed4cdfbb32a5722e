#pragma once

#include "bosses/BossBehaviour.h"
#include "engine/ref.h"

class Boss9;

// A companion of the level-9 boss; its death tells the main boss.
class Boss9_Companion : public BossBehaviour {
 public:
  kv::Ref<Boss9> myBoss;

  void Spawn() override {}
  void GetDestroyed() override;
  void StartShooting() override {}
  void StopShooting() override {}
  void AddedCollider() override {}
  void RemovedCollider() override {}
};
