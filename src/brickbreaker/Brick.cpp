/*
 * Tells whether and on which side a moving box strikes a brick, and takes the brick from whole to
 * cracked to destroyed. The tests read the four edge boxes and change nothing; Hit moves the state
 * on, and Explode ends it by starting BreakRoutine, which destroys the object after its last
 * picture. Once disabled_ is set it stays set, and further hits do nothing.
 */
#include "brickbreaker/Brick.h"

#include <algorithm>
#include <limits>

#include "brickbreaker/BrickBreakerManager.h"
#include "core/SoundPlayer.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace {

// A missing edge box counts as not struck, so the brick can still be hit on its other edges.
bool Overlaps(const kv::Ref<kv::BoxCollider>& edge, const kv::Bounds& b) {
  const kv::BoxCollider* box = edge.get();
  return box != nullptr && box->bounds().intersects(b);
}

// Squared distance from a point to a box; 0 inside it. A missing edge is
// out of reach.
float SquaredDistance(const kv::Ref<kv::BoxCollider>& edge, glm::vec2 p) {
  const kv::BoxCollider* box = edge.get();
  if (box == nullptr) return std::numeric_limits<float>::max();
  const kv::Bounds b = box->bounds();
  // For a box from 0 to 10, p.x = 13 gives max(-13, 0, 3) = 3. Inside the box both differences are
  // negative and 0 wins.
  const float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
  const float dy = std::max({b.min.y - p.y, 0.0f, p.y - b.max.y});
  return dx * dx + dy * dy;
}

}  // namespace

// Just the edge that faces the movement counts: flying right can strike the left edge alone. A box
// that still overlaps an edge while moving away from it is therefore not struck again.
bool Brick::BrickCollider::SideHit(const kv::Bounds& b, glm::vec3 d) const {
  return (d.x > 0.0f && Overlaps(leftCollider, b)) || (d.x < 0.0f && Overlaps(rightCollider, b));
}

bool Brick::BrickCollider::TopOrBottomHit(const kv::Bounds& b, glm::vec3 d) const {
  return (d.y < 0.0f && Overlaps(topCollider, b)) || (d.y > 0.0f && Overlaps(bottomCollider, b));
}

bool Brick::IntersectsBrick(const kv::Bounds& bounds, glm::vec3 direction) const {
  return brickCollider.SideHit(bounds, direction) || brickCollider.TopOrBottomHit(bounds, direction);
}

bool Brick::IntersectMainlySide(glm::vec3 position, const kv::Bounds& bounds, glm::vec3 direction) const {
  const bool side = brickCollider.SideHit(bounds, direction);
  const bool vertical = brickCollider.TopOrBottomHit(bounds, direction);
  if (side != vertical) return side;
  // Both or neither: the edge nearest the ball's centre decides, a tie
  // bouncing vertically.
  const glm::vec2 p{position.x, position.y};
  // The cap of 999 is a squared distance, about 31.6 units. When all edges lie beyond it, t and s
  // are equal and the bounce is vertical.
  const float t = std::min({999.0f, SquaredDistance(brickCollider.topCollider, p),
                            SquaredDistance(brickCollider.bottomCollider, p)});
  const float s = std::min({999.0f, SquaredDistance(brickCollider.leftCollider, p),
                            SquaredDistance(brickCollider.rightCollider, p)});
  return s < t;
}

kv::BoxCollider* Brick::GetTopCollider() const { return brickCollider.topCollider.get(); }
kv::BoxCollider* Brick::GetBottomCollider() const { return brickCollider.bottomCollider.get(); }
kv::BoxCollider* Brick::GetLeftCollider() const { return brickCollider.leftCollider.get(); }
kv::BoxCollider* Brick::GetRightCollider() const { return brickCollider.rightCollider.get(); }

// The crack object's active flag is itself the record of the first hit; there is no separate field
// to keep in step.
bool Brick::IsCracked() const {
  const kv::GameObject* c = crack.get();
  return c != nullptr && c->active_self();
}

void Brick::Hit(const Brick* lastHit) {
  if (disabled_) return;
  if (!isBreakable) {
    PlaySound(unbreakableSound);
    return;
  }
  const float now = static_cast<float>(world().time().time);
  if (!IsCracked()) {
    // Start of the same-ball block: cracked at 20 seconds, the brick ignores a ball that has
    // struck nothing else since until about 1019.
    hitTime = now;
    kv::set_active(crack, true);
    PlaySound(crackSound);
    return;
  }
  // The ball that cracked the brick must strike something else first.
  if (lastHit == this && now - hitTime < kSameBallBlock) return;
  Explode();
}

void Brick::Explode() {
  // Must come before BrickDestroyed, which counts the bricks not yet disabled; otherwise this one
  // would count as standing and the last brick would not clear the map.
  disabled_ = true;
  kv::set_active(outline, false);
  kv::set_active(brickObject, false);
  kv::set_active(crack, false);
  PlaySound(explodeSound);
  if (BrickBreakerManager* mode = BrickBreakerManager::Instance()) mode->BrickDestroyed(this);
  start_routine(BreakRoutine());
}

// With all three pictures this takes 0.1 + 0.075 + 0.05 = 0.225 seconds. A missing picture is
// skipped together with its wait.
kv::Routine Brick::BreakRoutine() {
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= breaks.size() || !breaks[i]) continue;
    kv::set_active(breaks[i], true);
    co_await kv::wait(kBreakStageSeconds[i]);
    kv::set_active(breaks[i], false);
  }
  world().destroy(&game_object());
}

void Brick::Hide() {
  if (kv::Animator* a = animator.get()) a->play("Hide");
}

void Brick::Appear() {
  if (kv::Animator* a = animator.get()) a->play("Appear");
}

void Brick::PlaySound(const std::string& clip) {
  if (clip.empty()) return;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound(clip);
}
