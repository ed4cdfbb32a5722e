#pragma once

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
}
class Projectile_Weapon_BallBouncer;

// One ball at a time: charges while no ball is in play (a glow grows at
// the nose), then sends a ball off the ship. Stopping the weapon leaves a
// ball in play; losing the ball starts the next charge from nothing.
class Weapon_BallBouncer : public Weapon {
 public:
  kv::Ref<kv::GameObject> chargeEffect;
  kv::Ref<Projectile_Weapon_BallBouncer> currentBall;
  float glowScale = 60.0f;           // the glow's scale per second of charge
  float speedPerUpgrade = 0.08f;     // a ball's speed grows by this share per upgrade

  // Upgrades speed the balls up instead of shortening the charge.
  void Upgrade() override;
  void ResetWeapon() override;
  // The ball left the arena or vanished.
  void BallLost();

 protected:
  void update() override;

 private:
  void SpawnBall();
};
