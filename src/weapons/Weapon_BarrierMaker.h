#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "weapons/Weapon.h"

enum class AttackPhase : std::int32_t { Front = 0, Side = 1, Barrier = 2 };

// Two volleys, then a shield: a straight pair, an angled pair, a barrier
// in front of the ship, and round again.
class Weapon_BarrierMaker : public Weapon {
 public:
  std::string shieldTemplate;  // object template of the Barrier
  AttackPhase attackPhase = AttackPhase::Front;
  std::vector<float> frontOffsets{18.0f, -18.0f};
  std::vector<float> sideOffsets{16.0f, -16.0f};
  float barrierDistance = 30.0f;  // from the spawn point towards the middle

 protected:
  void update() override;

 private:
  void Attack();
  void RaiseBarrier();
};
