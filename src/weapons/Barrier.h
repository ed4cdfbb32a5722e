#pragma once

#include <vector>

#include "core/Damagable.h"
#include "engine/color.h"
#include "engine/ref.h"

namespace kv {
class Animator;
class AudioSource;
class BoxCollider;
class SpriteRenderer;
}  // namespace kv

// The barrier maker's shield: stops the first listed shot or special attack
// that meets it, or fades by itself after disappearTimer seconds.
class Barrier : public Damagable {
 public:
  std::vector<kv::Ref<kv::SpriteRenderer>> barrierSprites;
  kv::BoxCollider* coll = nullptr;
  float disappearTimer = 2.0f;
  float disappearCounter = 0.0f;
  kv::Ref<kv::AudioSource> audioSource;
  kv::Ref<kv::Animator> animator;  // holds the "Disappear" state

  void GetHit(Projectile* projectile) override;
  void GetHit(BossSpecialAttack* bossSpecialAttack) override;
  virtual void SetColors(kv::Color color);

  void DestroyBarrier();
  void Delete();

  static constexpr float kStoppedShotHitLength = 0.2f;

 protected:
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void PlaySound();
};
