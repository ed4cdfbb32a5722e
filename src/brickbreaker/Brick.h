#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace kv {
class Animator;
class BoxCollider;
class GameObject;
struct Bounds;
}  // namespace kv

// One brick of the brick breaker: it cracks on the ball's first hit and
// breaks on the second; an unbreakable one only clangs. The ball asks its
// four edge boxes whether and on which side it is struck.
class Brick : public kv::Component {
 public:
  // Four thin boxes along the brick's edges.
  struct BrickCollider {
    kv::Ref<kv::BoxCollider> topCollider;
    kv::Ref<kv::BoxCollider> bottomCollider;
    kv::Ref<kv::BoxCollider> leftCollider;
    kv::Ref<kv::BoxCollider> rightCollider;

    bool SideHit(const kv::Bounds& b, glm::vec3 d) const;
    bool TopOrBottomHit(const kv::Bounds& b, glm::vec3 d) const;
  };

  bool isBreakable = true;
  kv::Ref<kv::GameObject> outline;
  kv::Ref<kv::GameObject> brickObject;
  kv::Ref<kv::GameObject> crack;
  BrickCollider brickCollider;
  // The brick's three one-shots: cracking, the clang of an unbreakable
  // brick, exploding.
  std::string crackSound = "sfx_brick_crack";
  std::string unbreakableSound = "sfx_brick_clang";
  std::string explodeSound = "sfx_brick_break";
  kv::Ref<kv::Animator> animator;
  // Up to three pictures of the brick falling apart, shown in turn.
  std::vector<kv::Ref<kv::GameObject>> breaks;
  float hitTime = 0.0f;

  // How long after cracking a brick ignores the ball that cracked it until
  // that ball has struck something else.
  static constexpr float kSameBallBlock = 999.09f;
  static constexpr float kBreakStageSeconds[3] = {0.1f, 0.075f, 0.05f};

  // Set once the brick explodes; the ball passes through it from then on.
  bool IsDisabled() const { return disabled_; }
  // Whether the ball's box b, flying along d, strikes an edge it faces.
  bool IntersectsBrick(const kv::Bounds& bounds, glm::vec3 direction) const;
  // True: the ball turns its x direction; false: its y direction.
  bool IntersectMainlySide(glm::vec3 position, const kv::Bounds& bounds, glm::vec3 direction) const;
  // The ball struck the brick; `lastHit` is the brick it struck before.
  void Hit(const Brick* lastHit);
  kv::BoxCollider* GetTopCollider() const;
  kv::BoxCollider* GetBottomCollider() const;
  kv::BoxCollider* GetLeftCollider() const;
  kv::BoxCollider* GetRightCollider() const;

  // The animation states the map plays as it lays the brick out.
  void Hide();
  void Appear();
  bool IsCracked() const;

 private:
  void Explode();
  void PlaySound(const std::string& clip);
  kv::Routine BreakRoutine();

  bool disabled_ = false;
};
