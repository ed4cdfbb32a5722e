/*
 * Moves a collectable life along a fixed direction, blends its sprites through a colour list and
 * offers it to a ship it touches near the edge. A touch goes to the player's ReceiveLife; once the
 * match accepts, LifeReceived clears isActive and starts the "Pop" animation, whose "Delete"
 * event, bound in start, removes the object.
 */
#include "modes/BonusLife.h"

#include "core/TypeIndex.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "players/Player.h"
#include "weapons/OnlineShip.h"

void BonusLife::awake() {
  Collectable::awake();
  TypeIndex::Of(world()).Add(this);
}

void BonusLife::on_destroy() {
  TypeIndex::Of(world()).Remove(this);
  Collectable::on_destroy();
}

void BonusLife::start() {
  coll = get_component<kv::BoxCollider>();
  if (!colorList.empty()) Paint(colorList.front());
  if (kv::Animator* a = animator.get())
    a->on_event("Delete", [self = kv::Ref<BonusLife>(this)] {
      // The callback holds a Ref, so an event that comes after the life is gone finds null and
      // does nothing.
      if (BonusLife* b = self.get()) b->Delete();
    });
}

void BonusLife::Paint(kv::Color color) {
  for (const auto& ref : sprites)
    if (kv::SpriteRenderer* s = ref.get()) s->color = color;
}

void BonusLife::ColorCycle(float dt) {
  if (colorList.size() < 2) return;
  const int n = static_cast<int>(colorList.size());
  lerp += dt * transitionSpeed;
  const kv::Color& a = colorList[static_cast<std::size_t>(currentColor % n)];
  const kv::Color& b = colorList[static_cast<std::size_t>(nextColor % n)];
  Paint(kv::Color(a.r + (b.r - a.r) * lerp, a.g + (b.g - a.g) * lerp, a.b + (b.b - a.b) * lerp,
                  a.a + (b.a - a.a) * lerp));
  // A blend counts as done at 0.98, then the pair moves on: three colours run 0 to 1, 1 to 2, 2 to
  // 0.
  if (lerp >= 0.98f) {
    currentColor = nextColor;
    lerp = 0.0f;
    nextColor = (nextColor + 1) % n;
  }
}

void BonusLife::update() {
  const float dt = world().time().delta_time;
  ColorCycle(dt);
  transform().set_local_position(transform().local_position() + direction * speed * dt);
  // A taken life keeps drifting and cycling while it pops, but is no longer tested against ships
  // or bounds.
  if (!isActive) return;
  CheckColliders();
  if (OutOfBounds()) Delete();
}

void BonusLife::CheckColliders() {
  const float y = transform().local_position().y;
  if (direction.y > 0.0f ? y <= kPickUpLine : y >= -kPickUpLine) return;
  Collectable::CheckColliders();
}

void BonusLife::CollidedWithPlayer(Player* player) {
  // A ship at its maximum leaves the life active; stop at the first taker.
  if (player != nullptr && isActive) player->ReceiveLife(this);
}

void BonusLife::CollidedWithPlayer_Online(OnlineShip* player) {
  // Only the device that steers the ship takes the life; the other one hears of it.
  if (player != nullptr && isActive && player->IsMine()) player->ReceiveLife(this);
}

void BonusLife::LifeReceived() {
  isActive = false;
  kv::Animator* a = animator.get();
  // Without its "Pop" (which ends by deleting it) it goes at once.
  if (a == nullptr || !a->play("Pop")) Delete();
}
