/*
 * Flash lights every overlay sprite to flashAlpha and update lowers them back to zero. The two
 * share sinceFlash_, which limits how often the overlay is lit again.
 */
#include "core/FlashEffect.h"

#include <algorithm>

#include "engine/sprite_renderer.h"
#include "engine/world.h"

void FlashEffect::start() {
  for (auto& ref : flashSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = kv::Color(1, 1, 1, 0);
}

void FlashEffect::update() {
  const float dt = world().time().delta_time;
  sinceFlash_ += dt;
  // Scaling by flashAlpha keeps the fade time independent of it: at alpha 0.45 and speed 3 the
  // overlay loses 1.35 a second and is gone in a third of a second.
  const float step = dt * flashSpeed * flashAlpha;
  for (auto& ref : flashSprites) {
    kv::SpriteRenderer* sprite = ref.get();
    if (sprite == nullptr || sprite->color.a <= 0.0f) continue;
    sprite->color = kv::Color(1, 1, 1, std::max(0.0f, sprite->color.a - step));
  }
}

void FlashEffect::Flash() {
  // The timer starts out huge, so the first hit flashes at once.
  if (sinceFlash_ < minInterval) return;
  sinceFlash_ = 0.0f;
  for (auto& ref : flashSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = kv::Color(1, 1, 1, flashAlpha);
}
