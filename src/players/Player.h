#pragma once

#include "engine/ref.h"
#include "weapons/ArmedShip.h"

namespace kv {
class BoxCollider;
}
class PlayerEffects;
class WeaponManager;
class BonusLife;

// A local ship. It slides along its own edge of the arena, banks as it
// moves, stops short of the walls and becomes invincible for a while after
// a hit; firing belongs to its weapon manager.
class Player : public ArmedShip {
 public:
  bool isRed = true;
  bool canMove = false;
  bool moveRight = false;
  bool moveLeft = false;
  bool goForward = false;
  float forwardVelocity = 0.0f;
  float speed = 1.8f;
  float acceleration = 1.0f;
  float deceleration = 1.0f;
  float velocity = 0.0f;
  kv::BoxCollider* coll = nullptr;
  kv::Ref<PlayerEffects> playerEffects;
  kv::Ref<WeaponManager> weaponManager;
  kv::Ref<kv::Component> spaceshipManager;  // the ship selection (later)
  bool invincible = false;
  float invincibleTimer = 0.0f;
  float invincibleLength = 2.8f;
  bool invincibleShooter = false;

  void GetHit(Projectile* projectile) override;
  void GetHit(BossSpecialAttack* bossSpecialAttack) override;

  void MoveRight(bool action);
  void MoveLeft(bool action);
  void CanMove(bool value);
  void GoForward();
  void CommonGetHit();
  void SetInvincible();
  void StopInvincible(bool force) override;
  void Explode();
  void ReceiveLife(BonusLife* bonusLife);
  void ReceiveLife();
  void InvinvibleShooter();
  void ResetWeapon();

 protected:
  void awake() override;
  void update() override;

 private:
  void SidewaysStep(float dt);
};
