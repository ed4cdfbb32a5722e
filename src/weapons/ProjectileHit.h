#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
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

  void StartHitAnimation();
  bool Running() const { return static_cast<bool>(routine_); }

 protected:
  void awake() override;

 private:
  kv::Routine Animate();
  kv::RoutineHandle routine_;
};
