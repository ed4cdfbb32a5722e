/*
 * Runs a standing beam: its width eases open, the inherited damage clock decides in which frames
 * it scans for targets, and its colour drifts back to resting after a hit or a miss has painted
 * it.
 */
#include "weapons/Projectile_Weapon_Laser.h"

#include "core/MatchMath.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

void Projectile_Weapon_Laser::start() {
  coll = get_component<kv::BoxCollider>();
  transform().set_local_scale({0.0f, 1.0f, 1.0f});
  if (ArenaFlipped()) transform().set_local_angle(transform().local_euler().z + 180.0f);
  damageAmount = 0;
}

void Projectile_Weapon_Laser::update() {
  const float dt = world().time().delta_time;
  aliveTime_ += dt;
  const bool narrowing = lifeTime > 0.0f && aliveTime_ >= lifeTime;
  // Covers a share of the way left: at 0.02 s a frame that is 16 %, so the first step from 0
  // reaches 0.056.
  const float width = match::Lerp(transform().local_scale().x, narrowing ? 0.0f : kWidth, dt * kWidenRate);
  transform().set_local_scale({width, 1.0f, 1.0f});
  // Returning before Step() means a narrowing beam no longer scans. The easing only approaches
  // zero, so a width under 0.01 counts as closed.
  if (narrowing) {
    if (width < 0.01f) Delete();
    return;
  }

  switch (Step(dt)) {
    case korvane::LaserStep::Off: return;
    case korvane::LaserStep::Wait: break;
    case korvane::LaserStep::Tick: CollisionScan(); break;
  }

  const kv::Color resting = IsRed() ? defaultColor_R : defaultColor_B;
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get())
      sprite->color = kv::Color::lerp(sprite->color, resting.with_alpha(sprite->color.a), dt * colorChangeSpeed);
}

void Projectile_Weapon_Laser::Paint(kv::Color color) {
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = color.with_alpha(sprite->color.a);
}

// The colour passed in is ignored, because the beam brings its own set for each side.
void Projectile_Weapon_Laser::SetColors(kv::Color) { Paint(IsRed() ? defaultColor_R : defaultColor_B); }

void Projectile_Weapon_Laser::ColliderIntersects(kv::BoxCollider* collider) {
  Projectile::ColliderIntersects(collider);
  Paint(IsRed() ? flashColor_R : flashColor_B);
}

void Projectile_Weapon_Laser::ColliderNotIntersects() { Paint(IsRed() ? missedTargetColor_R : missedTargetColor_B); }

// A beam outlasts what it hits.
void Projectile_Weapon_Laser::Explode(glm::vec3, bool) {}
