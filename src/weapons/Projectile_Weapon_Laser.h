#pragma once

#include "engine/color.h"
#include "weapons/LaserTicks.h"
#include "weapons/Projectile.h"

// The laser's beam: a column standing on the arena's middle line from where
// it was fired. It widens from nothing, hurts whatever stands in it once per
// tick of its damage clock (a versus beam only six times) and flashes when a
// tick finds a target. It does not fly, and a hit never removes it; it
// narrows away when its time is up.
class Projectile_Weapon_Laser : public Projectile, public korvane::LaserTicks {
 public:
  // Red's beam colours: resting, while touching a target, while touching nothing.
  kv::Color defaultColor_R = kv::Color::white();
  kv::Color flashColor_R = kv::Color::white();
  kv::Color missedTargetColor_R = kv::Color::white();
  // The same for any other owner.
  kv::Color defaultColor_B = kv::Color::white();
  kv::Color flashColor_B = kv::Color::white();
  kv::Color missedTargetColor_B = kv::Color::white();
  float colorChangeSpeed = 5.0f;
  // Seconds the beam stands before it narrows away (template data; 0 keeps it).
  float lifeTime = 2.0f;

  static constexpr float kWidth = 0.35f;     // the x scale it widens to
  static constexpr float kWidenRate = 8.0f;  // per second, of the way left

  void SetColors(kv::Color color) override;
  void ColliderIntersects(kv::BoxCollider* collider) override;
  void ColliderNotIntersects() override;
  void Explode(glm::vec3 origin, bool isShatter) override;

 protected:
  void start() override;
  void update() override;

 private:
  bool IsRed() const { return projectileOwner == ProjectileOwner::PlayerRed; }
  void Paint(kv::Color color);
  float aliveTime_ = 0.0f;
};
