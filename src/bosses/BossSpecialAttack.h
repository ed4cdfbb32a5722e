#pragma once

#include <string>
#include <vector>

#include "core/Damagable.h"
#include "core/Team.h"
#include "engine/component.h"
#include "engine/ref.h"

class Boss;
class Explosion;
namespace kv {
class BoxCollider;
class GameObject;
}  // namespace kv

// A column, circle or cross of explosions: it first shows where it will
// strike, then detonates group by group and hurts each ship at most once.
class BossSpecialAttack : public Hitter {
 public:
  // The explosions of one group go off together.
  struct ExplosionPairs {
    std::vector<kv::Ref<Explosion>> explosionPairs;
  };

  bool canDealDamage = false;
  kv::BoxCollider* coll = nullptr;
  float explosionDelay = 0.015f;
  float speed = 1.0f;
  // The detonation sound, a one-shot of the sound bank; empty plays none.
  std::string audioSource;
  std::vector<ExplosionPairs> explosions;
  std::vector<kv::Ref<kv::GameObject>> coughtPlayers;
  kv::Ref<Boss> myBoss;

  void SetSpeed(float newSpeed);
  void Explode();
  void Delete();

  // The team it hurts for, by its tag (the boss's shot tag), read on first use.
  Team HitTeam() const;
  void HitReceiver(Damagable& receiver) override;

 protected:
  void awake() override;
  void on_destroy() override;
  void start() override;
  void update() override;

 private:
  kv::Routine Detonate();
  void StopDetonation();
  bool BossIsCurrent() const;
  kv::RoutineHandle detonation_;
  TagTeam hitTeam_;
};

using ExplosionPairs = BossSpecialAttack::ExplosionPairs;
