/*
 * Builds a hidden animation object under a shot and plays it when the shot ends. AddTo creates the
 * child, lists its frames and links it back to the shot. StartHitAnimation then runs Animate as a
 * coroutine, which shows the frames in turn and finally deletes the shot through that link.
 */
#include "weapons/ProjectileHit.h"

#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

kv::GameObject* ProjectileHit::AddTo(kv::World& world, kv::GameObject* shot, Projectile* projectile,
                                     const char* name, const Look& look) {
  kv::GameObject* child = world.create_object(name, shot);
  child->transform().set_local_scale({look.scale, look.scale, 1.0f});
  auto* renderer = child->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(look.sprite, 0);
  renderer->units_per_pixel = look.unitsPerPixel;
  renderer->sorting_layer = look.sortingLayer;
  renderer->set_enabled(false);
  auto* hit = child->add_component<ProjectileHit>();
  hit->projectile = projectile;
  hit->spriteRenderer = renderer;
  hit->animationLength = look.length;
  for (int i = 0; i < look.frames; ++i) hit->projectileHitSprites.push_back({look.sprite, i});
  return child;
}

void ProjectileHit::awake() {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
}

void ProjectileHit::StartHitAnimation() {
  // A second start replaces the running animation, so two routines never drive the same renderer.
  if (routine_) stop_routine(routine_);
  routine_ = start_routine(Animate());
}

kv::Routine ProjectileHit::Animate() {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  // Four frames over 1 second wait 0.25 s each. An empty list would divide by zero, so it gets 0
  // and goes straight on to Delete.
  const float step = projectileHitSprites.empty() ? 0.0f : animationLength / static_cast<float>(projectileHitSprites.size());
  for (const Frame& frame : projectileHitSprites) {
    if (spriteRenderer != nullptr) {
      spriteRenderer->set_sprite(frame.sprite, frame.frame);
      spriteRenderer->set_enabled(true);
    }
    co_await kv::wait(step);
  }
  if (spriteRenderer != nullptr) spriteRenderer->set_enabled(false);
  // Cleared before Delete, so Running() is already false when the shot is told to go.
  routine_ = {};
  if (Projectile* owner = projectile.get()) owner->Delete();
}
