/*
 * Moves a bouncing ball and settles what it meets. A frame runs in a fixed order: move, middle
 * line and side walls, ships and boss, bricks, arena limits, then the drift back to the resting
 * colour. The bounces all rewrite currentDirection, while canHit links the steps: a hit clears it
 * and a charging return to the own ship sets it again. Leaving the arena and vanishing both end in
 * Lost(), which also tells the weapon.
 */
#include "weapons/Projectile_Weapon_BallBouncer.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/BallCourt.h"
#include "weapons/Weapon_BallBouncer.h"

namespace {

constexpr float kBoundsX = 650.0f;
constexpr float kBoundsY = 1150.0f;
constexpr float kVanishGone = 2.0f;  // seconds between disappearing and removal

BallCourt* CurrentCourt() { return dynamic_cast<BallCourt*>(GameModeManager::Current()); }

// A ball exactly on its target gives zero instead of a division by zero; the caller's angle limit
// then still supplies a y.
glm::vec3 Unit(glm::vec3 v) {
  v.z = 0.0f;
  const float length = glm::length(v);
  return length > 0.0f ? v / length : glm::vec3(0.0f);
}

}  // namespace

BallCourt* Projectile_Weapon_BallBouncer::Court() const { return isBrickBreaker ? CurrentCourt() : nullptr; }

// The last argument is ignored and the base gets 1. The light copy goes beside the scene's light,
// or under the ball's own parent when there is none, so it is a separate object that update() has
// to move.
void Projectile_Weapon_BallBouncer::Setup(ProjectileOwner owner, ProjectileMovement movement, kv::GameObject* originObject,
                                          float posY, kv::Color color, bool withVelocity, float newSpeed, float) {
  Projectile::Setup(owner, movement, originObject, posY, color, withVelocity, newSpeed, 1.0f);
  const char* lightName = owner == ProjectileOwner::PlayerBlue ? kBlueLight : kRedLight;
  kv::GameObject* anchor = world().find(lightName);
  kv::GameObject* parent = anchor != nullptr ? anchor->parent() : game_object().parent();
  if (kv::GameObject* light = world().instantiate(lightName, parent)) {
    light->transform().set_local_position(transform().local_position());
    currentBorderLight = light;
  }
  if (CurrentCourt() != nullptr) {
    const glm::vec3 s = transform().local_scale();
    transform().set_local_scale({s.x * 0.7f, s.y * 0.7f, s.z});
  }
}

void Projectile_Weapon_BallBouncer::SetColors(kv::Color color) {
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = color.with_alpha(sprite->color.a);
  defaultColor = color;
}

void Projectile_Weapon_BallBouncer::start() {
  coll = get_component<kv::BoxCollider>();
  if (kv::GameObject* glow = chargedEffect.get()) glow->set_active(false);
  // Kept so that charging doubles the starting value however often the ball returns: 2 becomes 4
  // and stays 4.
  baseDamage = damage;
  if (!isGameModeChecked) {
    isBrickBreaker = CurrentCourt() != nullptr;
    isGameModeChecked = true;
  }
  kv::Random& random = world().random();
  if (isBrickBreaker) {
    const float x = random.range(0.15f, 0.25f);
    currentDirection.x = random.value() < 0.5f ? -x : x;
    speed *= 1.2f;
  } else {
    currentDirection.x = random.range(-kSpreadX, kSpreadX);
  }
  // NOTE: a fresh ball starts on its ship and takes its real direction from
  // it; one that does not touch its ship (a small hull) still starts
  // towards the middle, so Blue's ball is not lost behind its own ship.
  currentDirection.y = IsBlue() ? -1.0f : 1.0f;
}

void Projectile_Weapon_BallBouncer::update() {
  const float dt = world().time().delta_time;
  aliveTimer += dt;
  if (!stopMovement) {
    // The direction's length counts towards the speed: (0, 1) moves at the full rate, (0, 0.4) at
    // two fifths of it.
    transform().set_local_position(transform().local_position() + currentDirection * speed * velocity * dt);
    if (kv::GameObject* light = currentBorderLight.get()) light->transform().set_local_position(transform().local_position());
  }
  if (!stopDetection) {
    BorderStep();
    ShipAndBossStep();
    if (BallCourt* court = Court(); court != nullptr && canHit) {
      court->BrickStep(*this);
      if (canHit) court->CollectableStep(*this);
    }
  }
  const glm::vec3 p = transform().local_position();
  if (p.y < -kBoundsY || p.y > kBoundsY || p.x < -kBoundsX || p.x > kBoundsX) {
    Lost();
    return;
  }
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get())
      sprite->color = kv::Color::lerp(sprite->color, defaultColor.with_alpha(sprite->color.a), dt * colorChangeSpeed);
}

void Projectile_Weapon_BallBouncer::BorderStep() {
  const float m = isBrickBreaker ? 10.0f : 20.0f;
  glm::vec3 p = transform().local_position();
  const bool crossed = IsBlue() ? p.y <= -m : p.y >= m;
  // The ball is put back one unit inside the limit so that the next frame does not turn it again.
  // With m = 20, a Red ball at y 24 goes to 19 and its climb becomes a descent.
  if (crossed) {
    PlayClip(bounceAudio);
    p.y = (IsBlue() ? -1.0f : 1.0f) * (m - 1.0f);
    previousBrick.reset();
    currentDirection.y = -currentDirection.y;
  }
  // The walls stand 480 from the centre, or 490 in the brick breaker. 479 is inside both, so a
  // ball at -483 lands at -479 and turns once.
  if (p.x <= m - 500.0f || p.x >= 500.0f - m) {
    PlayClip(bounceAudio);
    p.x = p.x < 0.0f ? -479.0f : 479.0f;
    previousBrick.reset();
    currentDirection.x = -currentDirection.x;
  }
  transform().set_local_position(p);
}

void Projectile_Weapon_BallBouncer::ShipAndBossStep() {
  if (coll == nullptr || projectileOwner == ProjectileOwner::Boss) return;
  ColliderManager* registry = ColliderManager::Instance();
  if (registry == nullptr) return;
  const Team own = IsBlue() ? Team::Blue : Team::Red;
  const Team other = IsBlue() ? Team::Red : Team::Blue;
  registry->ForEachHit(coll->bounds(), Team::Boss | own | other,
                       [&](kv::BoxCollider& box, const ColliderManager::Entry& entry) {
    const glm::vec3 ball = transform().local_position();
    const glm::vec3 target = box.game_object().transform().local_position();
    if (entry.team == own) {
      ReturnToShip();
      // Where the ball meets the ship sets the angle. For Red, 30 right and 10 above gives about
      // (0.95, 0.32); y is then raised to the 0.4 limit so that the ball does not leave too flat.
      currentDirection = Unit(ball - target);
      currentDirection.x += world().random().range(-kHomeSpreadX, kHomeSpreadX);
      if (IsBlue()) currentDirection.y = std::min(currentDirection.y, -currentAngleLimit);
      else currentDirection.y = std::max(currentDirection.y, currentAngleLimit);
    } else if (canHit) {
      ColliderIntersects(&box);
      // Cleared inside the loop, so one pass over several overlapping targets does not hurt them
      // all. The limit below now points home: up for Blue, down for Red.
      canHit = false;
      currentDirection = Unit(ball - target);
      if (IsBlue()) currentDirection.y = std::max(currentDirection.y, currentAngleLimit);
      else currentDirection.y = std::min(currentDirection.y, -currentAngleLimit);
    }
    previousBrick.reset();
  });
}

void Projectile_Weapon_BallBouncer::ReturnToShip() {
  previousBrick.reset();
  // A fresh ball starts on its ship, and this keeps that first contact from charging it.
  if (aliveTimer <= kReturnCharges) return;
  canHit = true;
  kv::GameObject* glow = chargedEffect.get();
  // The charge sound plays while the glow is hidden. The brick breaker leaves it hidden, so there
  // each charging return sounds like the first.
  PlayClip(glow != nullptr && glow->active_self() ? bounceAudio : chargeAudio);
  if (!isBrickBreaker && glow != nullptr) glow->set_active(true);
  damage = baseDamage * 2.0f;
}

void Projectile_Weapon_BallBouncer::ColliderIntersects(kv::BoxCollider* collider) {
  Projectile::ColliderIntersects(collider);
  for (const auto& ref : projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = flashColor.with_alpha(sprite->color.a);
}

void Projectile_Weapon_BallBouncer::Explode(glm::vec3, bool) {}

// Only a sign changes, so the speed is kept: (0.3, 1) met from below becomes (0.3, -1) and the
// answer is Bottom.
Projectile_Weapon_BallBouncer::BrickEdge Projectile_Weapon_BallBouncer::BounceOffBrick(bool mainlySide) {
  if (mainlySide) {
    currentDirection.x = -currentDirection.x;
    return currentDirection.x > 0.0f ? BrickEdge::Right : BrickEdge::Left;
  }
  currentDirection.y = -currentDirection.y;
  return currentDirection.y > 0.0f ? BrickEdge::Top : BrickEdge::Bottom;
}

// An overlap is a negative separation, so subtracting it moves the ball outwards: -3 on the Right
// side shifts it 3 to the right.
void Projectile_Weapon_BallBouncer::PushOut(const kv::BoxCollider& edge, BrickEdge side) {
  if (coll == nullptr) return;
  const float separation = kv::BoxCollider::distance(edge, *coll).distance;
  glm::vec3 p = transform().position();
  switch (side) {
    case BrickEdge::Right: p.x -= separation; break;
    case BrickEdge::Left: p.x += separation; break;
    case BrickEdge::Top: p.y -= separation; break;
    case BrickEdge::Bottom: p.y += separation; break;
  }
  transform().set_position(p);
}

void Projectile_Weapon_BallBouncer::Vanish(float delay) {
  canHit = false;
  start_routine(VanishAfter(delay));
}

// Scaling to zero hides the ball while the object lives on. With a delay of 1 it is unseen after 1
// s and reported lost after 3 s.
kv::Routine Projectile_Weapon_BallBouncer::VanishAfter(float delay) {
  co_await kv::wait(delay);
  transform().set_local_scale({0.0f, 0.0f, 0.0f});
  co_await kv::wait(kVanishGone);
  Lost();
}

// Both update() and VanishAfter() lead here, and the flag keeps the weapon from being told twice.
// The weapon reference is read after Delete(), so the object must outlive that call.
void Projectile_Weapon_BallBouncer::Lost() {
  if (lost_) return;
  lost_ = true;
  Delete();
  if (Weapon_BallBouncer* weapon = weapon_BallBouncer.get()) weapon->BallLost();
}

// The light is not a child of the ball and would stay behind without this.
void Projectile_Weapon_BallBouncer::on_destroy() {
  if (kv::GameObject* light = currentBorderLight.get()) world().destroy(light);
  Projectile::on_destroy();
}

void Projectile_Weapon_BallBouncer::PlayClip(const std::string& clip) {
  if (clip.empty()) return;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(clip);
}
