#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Animator;
class BoxCollider;
}  // namespace kv
class Player;
class OnlineShip;

// Something that flies through the arena and is picked up rather than shot.
// It tests overlap with the collision registry itself each frame, knows when
// it has left the arena and has appear and disappear animations.
class Collectable : public kv::Component {
 public:
  bool isActive = true;
  bool collectableByProjectile = false;
  bool hideByDefault = false;
  kv::BoxCollider* coll = nullptr;
  kv::Ref<kv::Animator> animator;

  virtual void Delete();
  virtual bool OutOfBounds();
  virtual void CheckColliders();
  virtual void CheckColliderBounds(kv::BoxCollider* collider);
  virtual void CheckProjectileColliderBounds(kv::BoxCollider* projectileCollider);
  virtual void CollidedWithPlayer(Player* player);
  virtual void CollidedWithPlayer_Online(OnlineShip* player);
  virtual void CollidedWithProjectile();
  virtual void Collect();
  virtual void ForceHide();
  virtual void Show(float delay);
  virtual void Hide(float delay);

  static constexpr float kBoundX = 650.0f;
  static constexpr float kBoundY = 1150.0f;

 protected:
  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  void StartAndPlay(const char* state);
  kv::Routine PlayAfter(float delay, const char* state);
};
