#pragma once

#include "engine/ref.h"
#include "netplay/RoomView.h"
#include "weapons/OnlineShip.h"

namespace kv {
class BoxCollider;
}
class PlayerEffects;
class WeaponManager;

// A ship of an online match. Both devices hold both ships; each device
// steers, and decides the hits on, only the ship it owns (the host's Red, the
// joiner's Blue), and the copy of the other one follows the owner's
// transforms. What one device decides reaches the other as remote calls.
class Player_Online : public OnlineShip, public RemoteCallReceiver {
 public:
  kv::Ref<RoomView> PV;
  bool isRed = true;
  float targetY = 650.0f;
  float moveTransitionSpeed = 5.0f;
  bool isArriving = true;
  kv::BoxCollider* coll = nullptr;
  kv::Ref<PlayerEffects> playerEffects;
  kv::Ref<WeaponManager> weaponManager;
  bool invincible = false;
  float invincibleTimer = 0.0f;
  float invincibleLength = 2.8f;
  bool invincibleShooter = false;
  bool canMove = true;
  bool moveRight = false;
  bool moveLeft = false;
  float speed = 1.8f;
  float acceleration = 1.0f;
  float deceleration = 1.0f;
  float velocity = 0.0f;
  bool goForward = false;
  float forwardVelocity = 0.0f;

  static constexpr float kStartDistance = 1200.0f;
  static constexpr float kEdge = 650.0f;

  void GetHit(Projectile* projectile) override;
  void GetHit(BossSpecialAttack* bossSpecialAttack) override;

  void MoveRight(bool action) { moveRight = action; }
  void MoveLeft(bool action) { moveLeft = action; }
  void CanMove(bool value) { canMove = value; }
  void GoForward() { goForward = true; }
  void ResetWeapon();
  void SetInvincible();
  void StopInvincible(bool force) override;
  void Explode();

  // Sent by the owner.
  void Ready();
  void ProjectileHitMe(int currentBossIndex, int projectileID) override;
  void ShotHitMe(Projectile& shot) override;
  void ProjectileHitBoss(int currentBossIndex, int projectileID) override;
  void PlayerDestroyedBoss(int bossIndex);
  void ReceiveLife(BonusLife* bonusLife) override;
  void SelectedWeapon(int weapon, bool isLeft);
  void ShootVS(bool isLeft);

  // Receivers of the calls above on the other device.
  void Ready_Other();
  void SelectedWeapon_Other(int weapon, bool isLeft);
  void ShootVS_Other(bool isLeft);
  void ProjectileHitMe_Other(int currentBossIndex, int projectileID);
  void ProjectileHitBoss_Other(int currentBossIndex, int projectileID);
  void PlayerDestroyedBoss_Other(int bossIndex);
  void ReceiveLife_Other();

  bool IsMine() const override;
  bool ReceiveCall(const kv::RemoteCall& call) override;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void CommonGetHit();
  void SidewaysStep(float dt, bool tilt);
  void Send(std::string_view method, std::span<const kv::RpcArg> args = {});
};
