/*
 * Sets a list of sprites to opaque white on request and fades them back to transparent white frame
 * by frame, with each sprite's own alpha as the record of how far it has come.
 */
#include "core/FlashEffect.h"

#include "engine/sprite_renderer.h"
#include "engine/world.h"

void FlashEffect::start() {
  for (auto& ref : flashSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = kv::Color(1, 1, 1, 0);
}

void FlashEffect::update() {
  const float t = world().time().delta_time * flashSpeed;
  for (auto& ref : flashSprites) {
    kv::SpriteRenderer* sprite = ref.get();
    if (sprite == nullptr || sprite->color.a <= 0.0f) continue;
    // Each frame closes a share t of the remaining gap, so the fade starts fast and slows down.
    sprite->color = kv::Color::lerp(sprite->color, kv::Color(1, 1, 1, 0), t);
  }
}

void FlashEffect::Flash() {
  for (auto& ref : flashSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color = kv::Color::white();
}
