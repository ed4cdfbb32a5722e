#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bosses/BossWeaponVariant.h"
#include "core/Entity.h"
#include "engine/color.h"
#include "engine/ref.h"
#include "net/room_types.h"

namespace kv {
class BoxCollider;
class GameObject;
class SpriteMask;
}  // namespace kv
class BossBehaviour;
class BossMovement;
class Explosion;
class FlashEffect;
class NetworkView;
class Projectile;

// The enemy in the middle of the arena: health and hits, damage overlays,
// the freeze of freezing shots, its destruction, and the cycle through its
// weapon variants.
class Boss : public Entity {
 public:
  using BossWeaponVariant = ::BossWeaponVariant;

  int id = 0;
  bool isOnline = false;
  // The boss's network view; its representation belongs to the room service.
  kv::Ref<kv::Component> PV;
  kv::Ref<BossMovement> bossMovement;
  kv::Ref<kv::SpriteMask> cracksSpriteMask;
  std::vector<std::string> cracks;
  bool addFireEffect = true;
  std::vector<kv::Ref<kv::GameObject>> fireGroup1;
  std::vector<kv::Ref<kv::GameObject>> fireGroup2;
  int fire1Selected = -1;
  kv::Ref<FlashEffect> flashEffect;
  kv::Ref<Explosion> explosionEffect;
  bool canShoot = false;
  bool isRandom = false;
  bool canRepeat = true;
  bool keepWeapon = false;
  float keepWeaponTime = 3.0f;
  float keepWeaponCounter = 3.0f;
  std::vector<BossWeaponVariant> weapons;
  // NOTE: an index into `weapons` rather than a copy, so that "the same
  // variant" means the same entry even after variants are appended.
  int selectedWeapon = -1;
  std::string projectileTag;
  kv::Ref<kv::GameObject> projectileParent;
  kv::Color projectileColor = kv::Color::white();
  int currentProjectileID = 0;
  std::vector<kv::Ref<Projectile>> shotProjectiles;
  kv::Ref<BossBehaviour> bossBehaviour;
  bool isCompanion = false;
  kv::Ref<kv::GameObject> freezeEffect;

  // The projectile templates the performance option switches between.
  std::string lowPerformanceTemplate;
  std::string bestPerformanceTemplate;

  static constexpr float kFreezeSeconds = 3.0f;
  // A destroyed boss whose explosion was taken over by another blast (the
  // shared explosion reused for a ship) removes itself after this long.
  static constexpr float kDeleteFallbackSeconds = 4.0f;

  void SetHealth(float newHealth);
  void GetHit(Projectile* projectile) override;
  using Damagable::GetHit;
  void PlayerDestroyedBoss();
  void Spawn();
  void StartShooting();
  void StopShooting();
  void NextWeapon();
  void ShatterProjectiles();
  void Delete() override;
  void AddedCollider();
  void RemovedCollider();
  void Shoot_Other(int currentWeaponVariantIndex);
  void StopShoot_Other();

  BossWeaponVariant* SelectedVariant();
  bool IsDestroyed() const { return destroyed_; }
  bool IsFrozen() const { return static_cast<bool>(freeze_); }
  // Whether this device decides the boss's weapons (always offline).
  bool OwnsNetworkView() const;
  // The room's view of an online boss; null offline.
  NetworkView* View() const;

 protected:
  void start() override;
  void update() override;

 private:
  void Destroy(bool forced);
  // An order that the owning device's copy passes on to the other copy.
  void SendToOther(std::string_view method, std::span<const kv::RpcArg> args);
  void UpdateCracks();
  void FireStage1();
  void FireStage2();
  void ApplyVariantMovement();
  void StartShotRoutine();
  kv::Routine ShotRoutine();
  kv::Routine Freeze();
  kv::Routine DeleteLater();
  void SetCracks(std::size_t index);

  kv::RoutineHandle shot_;
  kv::RoutineHandle freeze_;
  bool destroyed_ = false;
};
