#pragma once

#include "bosses/Boss.h"
#include "bosses/BossBehaviour.h"
#include "engine/ref.h"

class BossReveal;

// The level-9 boss: two companions fight beside it, and each fallen
// companion hands it a new attack.
class Boss9 : public BossBehaviour {
 public:
  kv::Ref<Boss> myBoss;
  kv::Ref<Boss> companion1;
  kv::Ref<Boss> companion2;
  kv::Ref<BossReveal> companion1Reveal;
  kv::Ref<BossReveal> companion2Reveal;
  int companionsRemaining = 2;
  Boss::BossWeaponVariant weapon1Companion;
  Boss::BossWeaponVariant weapon0Companion;

  void Spawn() override;
  void GetDestroyed() override;
  void StartShooting() override;
  void StopShooting() override;
  void AddedCollider() override;
  void RemovedCollider() override;
  void CompanionDestroyed();
};
