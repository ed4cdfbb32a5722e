#pragma once

#include "weapons/ArmedShip.h"

class BonusLife;
class Projectile;

// What shots and pick-ups ask of an online ship; the online ship of the
// online play layer answers.
class OnlineShip : public ArmedShip {
 public:
  // This device owns and steers the ship.
  virtual bool IsMine() const = 0;
  // A shot of the boss at `currentBossIndex` with this id hit this ship here.
  virtual void ProjectileHitMe(int currentBossIndex, int projectileID) = 0;
  // The same for a shot in hand, whose boss the ship looks up.
  virtual void ShotHitMe(Projectile& shot) = 0;
  // A shot of this ship with this id hit the boss at `currentBossIndex` here.
  virtual void ProjectileHitBoss(int currentBossIndex, int projectileID) = 0;
  virtual void ReceiveLife(BonusLife* bonusLife) = 0;
};
