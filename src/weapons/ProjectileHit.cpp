#include "weapons/ProjectileHit.h"

#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

void ProjectileHit::awake() {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
}

void ProjectileHit::StartHitAnimation() {
  if (routine_) stop_routine(routine_);
  routine_ = start_routine(Animate());
}

kv::Routine ProjectileHit::Animate() {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  const float step = projectileHitSprites.empty() ? 0.0f : animationLength / static_cast<float>(projectileHitSprites.size());
  for (const Frame& frame : projectileHitSprites) {
    if (spriteRenderer != nullptr) {
      spriteRenderer->set_sprite(frame.sprite, frame.frame);
      spriteRenderer->set_enabled(true);
    }
    co_await kv::wait(step);
  }
  if (spriteRenderer != nullptr) spriteRenderer->set_enabled(false);
  routine_ = {};
  if (Projectile* owner = projectile.get()) owner->Delete();
}
