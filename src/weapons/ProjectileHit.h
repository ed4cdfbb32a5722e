#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
class SpriteRenderer;
class World;
}
class Projectile;

// A shot's hit or shatter animation, on a child of the shot; its end
// destroys the shot.
class ProjectileHit : public kv::Component {
 public:
  kv::Ref<Projectile> projectile;
  kv::SpriteRenderer* spriteRenderer = nullptr;
  // Frames in order: a sprite name and the frame of its sequence.
  struct Frame {
    std::string sprite;
    int frame = 0;
  };
  std::vector<Frame> projectileHitSprites;
  float animationLength = 1.0f;

  // Builds the animation on a new child of a shot: a hidden sprite renderer
  // showing `frames` frames of `sprite` over `length` seconds.
  struct Look {
    std::string sprite;
    int frames = 1;
    float length = 1.0f;
    float unitsPerPixel = 1.0f;
    float scale = 1.0f;  // of the child
    int sortingLayer = 0;
  };
  static kv::GameObject* AddTo(kv::World& world, kv::GameObject* shot, Projectile* projectile, const char* name,
                               const Look& look);

  void StartHitAnimation();
  bool Running() const { return static_cast<bool>(routine_); }

 protected:
  void awake() override;

 private:
  kv::Routine Animate();
  kv::RoutineHandle routine_;
};
