#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/color.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "weapons/Projectile.h"

namespace kv {
class BoxCollider;
class GameObject;
}  // namespace kv
class BallCourt;
class Weapon_BallBouncer;

// The ball of the ball weapon and of the brick breaker: it bounces between
// its own ship, the side walls and the arena's middle line, so it never
// leaves its own half. It hurts the first boss (or other ship) it meets on
// each trip, then heads home; every return to its ship after its first
// second charges it to twice its damage. A ball that slips past its ship
// leaves the arena and the weapon charges the next one.
class Projectile_Weapon_BallBouncer : public Projectile {
 public:
  // The side of a brick a ball leaves by after bouncing off it.
  enum class BrickEdge { Left, Right, Top, Bottom };

  glm::vec3 currentDirection{0.0f, 1.0f, 0.0f};  // not kept at unit length
  kv::Ref<kv::GameObject> chargedEffect;          // shown once the ball is charged
  kv::Color flashColor = kv::Color::white();
  kv::Color defaultColor = kv::Color::white();
  float colorChangeSpeed = 5.0f;
  kv::Ref<kv::GameObject> currentBorderLight;
  bool canHit = true;
  float aliveTimer = 0.0f;
  float baseDamage = 2.0f;
  kv::Ref<Weapon_BallBouncer> weapon_BallBouncer;
  float currentAngleLimit = 0.4f;
  std::string bounceAudio = "sfx_ball_bounce";
  std::string chargeAudio = "sfx_ball_charge";
  // The brick hit last: a component of the court's bricks, or none.
  kv::Ref<kv::Component> previousBrick;
  bool isGameModeChecked = false;
  bool isBrickBreaker = false;

  // The light that follows a ball is a copy of the scene object (or
  // template) of this name.
  static constexpr const char* kRedLight = "Ball Red Light - Image";
  static constexpr const char* kBlueLight = "Ball Blue Light - Image";
  static constexpr float kReturnCharges = 1.0f;  // seconds alive before a return charges
  static constexpr float kSpreadX = 0.1f;        // first direction's x, either way
  static constexpr float kHomeSpreadX = 0.08f;   // added to x off the own ship

  void Setup(ProjectileOwner projectileOwner, ProjectileMovement projectileMovement, kv::GameObject* origin,
             float posY, kv::Color color, bool hasVelocity, float speed, float spiralSpeed) override;
  // Paints the ball's sprites (their alpha kept) and makes the colour its
  // resting one.
  void SetColors(kv::Color color) override;
  // A hit on a boss or the other ship: the target's tag list decides, and
  // the ball flashes.
  void ColliderIntersects(kv::BoxCollider* collider) override;
  // A ball outlasts what it hits.
  void Explode(glm::vec3 origin, bool isShatter) override;

  // The last brick is gone: the ball hurts nothing more, disappears after
  // `delay` seconds and is removed about 2 s later.
  void Vanish(float delay);

  // The brick step's bounce: turns back along x when the ball met the brick
  // mainly on its side, else along y; returns the brick's side the ball now
  // leaves by (right when moving right, top when moving up, ...).
  BrickEdge BounceOffBrick(bool mainlySide);
  // Lifts the ball clear of a brick: moves it by the signed separation
  // between `edge` (the brick's edge collider on `side`) and its own box.
  void PushOut(const kv::BoxCollider& edge, BrickEdge side);

  // The court of the current mode, when it is the brick breaker.
  BallCourt* Court() const;

 protected:
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void BorderStep();
  void ShipAndBossStep();
  void ReturnToShip();
  void Lost();
  void PlayClip(const std::string& clip);
  kv::Routine VanishAfter(float delay);
  bool IsBlue() const { return projectileOwner == ProjectileOwner::PlayerBlue; }
  bool lost_ = false;
};
