#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/Team.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "weapons/ProjectileTypes.h"

namespace kv {
class BoxCollider;
class GameObject;
class SpriteRenderer;
}  // namespace kv
class Boss;
class OnlineShip;
class ProjectileHit;

// One shot, of a player weapon or a boss: set up once by its shooter, then
// moving, testing itself against the collision registry and ending itself.
class Projectile : public Hitter {
 public:
  bool isOnline = false;
  OnlineShip* playerOnline = nullptr;  // NOTE: online ships outlive their shots
  // NOTE: a handle, because a boss removed without its explosion (the daily
  // boss between matches) leaves its shots flying.
  kv::Ref<Boss> myBoss;
  int id = 0;
  bool bestPerformance = false;
  bool checkColliders = false;
  ProjectileOwner projectileOwner = ProjectileOwner::PlayerRed;
  ProjectileMovement projectileMovement = ProjectileMovement::Forward;
  bool towardsBoss = false;
  float bossMovementStrenght = 1.0f;
  glm::vec3 lastBossDirection{0.0f};
  float damage = 1.0f;
  glm::vec3 center{0.0f};
  kv::Ref<kv::GameObject> origin;
  float speed = 1.8f;
  float spiralSpeed = 1.0f;
  float acceleration = 1.0f;
  float velocity = 0.3f;
  bool hasVelocity = false;
  bool deleteOnHit = false;
  kv::Ref<ProjectileHit> projectileHit;
  kv::Ref<ProjectileHit> shatter;
  std::vector<kv::Ref<kv::SpriteRenderer>> projectileSprites;
  kv::BoxCollider* coll = nullptr;
  bool stopMovement = false;
  bool stopDetection = false;
  bool hasAudioSource = false;
  std::string playerAudio;
  std::string bossAudio;
  ProjectileEffect projectileEffect = ProjectileEffect::Normal;

  virtual void Setup(ProjectileOwner projectileOwner, ProjectileMovement projectileMovement, kv::GameObject* origin,
                     float posY, kv::Color color, bool hasVelocity, float speed, float spiralSpeed);
  virtual void SetColors(kv::Color color);
  virtual void ColliderIntersects(kv::BoxCollider* collider);
  virtual void ColliderNotIntersects();
  virtual void HitTarget();
  virtual void Explode(glm::vec3 origin, bool isShatter);

  void HitReceiver(Damagable& receiver) override;
  // In an online match, tells the other device of a hit this device decides.
  void ReportOnlineHit(Damagable& receiver);
  void SetOnline(OnlineShip* player);
  void TowardsBoss(float strenght);
  void Disappear();
  void Delete();

  // The direction of travel in the arena plane (the shot's up axis).
  glm::vec3 Up() const { return up_; }

  // The team this shot hurts for, by its tag (TeamOfTag), read when it is set
  // up. A tag changed later goes through SetTag, which keeps the two together.
  Team HitTeam() const;
  void SetTag(std::string_view tag);
  // The teams of the registered boxes the scan tests: a boss shot passes
  // through bosses, a player shot through its own ship.
  Teams ScanTeams() const;

  static constexpr float kKeepTemplateSpeed = -999.0f;

  // Whether the arena is turned half a turn on this device: the joiner's of
  // an online match, or while the player switch has turned the playground.
  static bool ArenaFlipped();

 protected:
  void awake() override;
  void on_destroy() override;
  void update() override;

  void MovementStep(float dt);
  void Homing(float dt);
  void CollisionScan();
  bool InQuietZone() const;
  void SetUp(glm::vec3 up);
  void TurnAbout(glm::vec3 pivotWorld, float degrees);

 private:
  kv::Routine ShatterAfter(float seconds);
  glm::vec3 up_{0.0f, 1.0f, 0.0f};
  TagTeam hitTeam_;
  // The registry entry the scan is delivering, for ColliderIntersects.
  const ColliderManager::Entry* scanned_ = nullptr;
};

// Applies a hit the other device reported when this device holds no matching
// shot: if the receiver lists `tag`, a placeholder shot with default values
// stands in.
void ColliderHit_MissingProjectile(Damagable& receiver, std::string_view tag);

