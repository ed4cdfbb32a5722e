#pragma once

#include <vector>

#include "core/SpriteFrame.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
class SpriteRenderer;
}  // namespace kv
class Entity;

// The explosion frames with their shock wave. The main instance (the
// scene singleton) blows up ships; each boss and special attack has its own.
class Explosion : public kv::SceneSingleton<Explosion> {
 public:
  bool mainExplosion = false;
  kv::SpriteRenderer* spriteRenderer = nullptr;
  std::vector<SpriteFrame> explosionSprites;
  float explosionSpeed = 1.0f;
  kv::Ref<kv::SpriteRenderer> spriteRenderer2;
  kv::Ref<kv::GameObject> playerShockwave;
  kv::Ref<kv::GameObject> bossShockwave;
  kv::Ref<kv::GameObject> shockwave;
  kv::Ref<kv::Animator> heatwave;
  float shockWaveSpeed = 5.0f;
  bool startShockwave = false;
  kv::Ref<Entity> bossDestroyed;
  bool routineRunning = false;

  void ExplodePlayer(Entity* entity);
  void ExplodeBoss(Entity* entity);
  void ExplodeSpecialAttack();
  void ExplosionOver();
  // Hides the growing ring; runs when the clip that started it ends.
  void EndShockwave();

 protected:
  bool claim_instance() override;
  void start() override;
  void update() override;

 private:
  kv::Routine PlayerSequence();
  kv::Routine BossSequence(bool first);
  void Show(kv::SpriteRenderer* renderer, const SpriteFrame& frame);
  void Vibrate();
  void FinishInterruptedBoss();
  void StartShockwave(kv::GameObject* ring, float length);
  float PlayerClipLength() const;
  kv::RoutineHandle sequence_;
  float ringAlpha_ = 1.0f;
  float ringElapsed_ = 0.0f;
  float ringLength_ = 1.0f;
};
