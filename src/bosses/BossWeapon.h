#pragma once

#include <string>
#include <vector>

#include "bosses/ShootingSequence.h"
#include "engine/component.h"
#include "engine/ref.h"

class Boss;
class Projectile;
namespace kv {
class GameObject;
}

// One attack of a boss as data: an ordered list of shooting sequences, each
// firing its projectile positions at once and then waiting.
class BossWeapon : public kv::Component {
 public:
  using ShootingSequence = ::ShootingSequence;
  using ProjectilePosition = ::ProjectilePosition;

  kv::Ref<Boss> myBoss;
  bool moveBossMiddle = false;
  bool stopBoss = false;
  std::string projectileTemplate;
  std::string specialAttackColumn;
  std::string specialAttackCircle;
  std::string specialAttackCrossL;
  std::string specialAttackCrossM;
  std::vector<ShootingSequence> shootingSequences;
  kv::Ref<Projectile> joinedSpiralSourceRed;
  kv::Ref<Projectile> joinedSpiralSourceBlue;
  bool isCross = false;
  float cycleSpeed = 5.0f;
  float cycleCounter = 0.0f;
  bool sequenceRunning = false;

  // The centring wait before the first sequence of a moveBossMiddle weapon.
  static constexpr float kArrivalSpeed = 30.0f;
  static constexpr float kCentringStep = 0.1f;
  static constexpr int kCentringSteps = 20;

  virtual void Shoot();
  virtual void Stop();
  virtual void SpawnProjectile(ProjectilePosition& entry, float speed, float spiralSpeed,
                               ProjectileMovement movement, bool isRed);
  virtual void SpawnSpecialAttack(ProjectilePosition& entry);

  // Objects placed by the last SpawnSpecialAttack call, for tests and tools.
  const std::vector<kv::GameObject*>& LastPlaced() const { return lastPlaced_; }

 protected:
  void update() override;

 private:
  kv::Routine SequenceRun();
  kv::GameObject* PlaceSpecial(const std::string& templateName, glm::vec3 position);
  kv::RoutineHandle run_;
  std::vector<kv::GameObject*> lastPlaced_;
};
