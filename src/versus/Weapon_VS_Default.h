#pragma once

#include "weapons/Weapon_VS.h"

// The versus weapon every ship starts with: one straight shot per press.
class Weapon_VS_Default : public Weapon_VS {
 public:
  void Shoot(bool forced) override;

 private:
  void SpawnProjectile();
};
