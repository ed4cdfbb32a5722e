/*
 * Hides the listed sprites at start and, once Reveal is called, fades each towards its own alpha
 * until all have nearly arrived.
 */
#include "bosses/BossReveal.h"

#include "engine/sprite_renderer.h"
#include "engine/world.h"

void BossReveal::start() {
  if (!hideByDefault) return;
  for (auto& entry : sprites)
    if (kv::SpriteRenderer* sprite = entry.sprite.get()) sprite->color.a = 0.0f;
}

void BossReveal::Reveal() { reveal = true; }

void BossReveal::Revealed() { reveal = false; }

void BossReveal::update() {
  if (!reveal) return;
  const float t = world().time().unscaled_delta_time * transitionSpeed;
  bool done = true;
  for (auto& entry : sprites) {
    kv::SpriteRenderer* sprite = entry.sprite.get();
    if (sprite == nullptr) continue;
    const float target = entry.alpha / 255.0f;
    sprite->color = kv::Color::lerp(sprite->color, sprite->color.with_alpha(target), t);
    // For t below 1 the lerp never quite lands, so 95 percent counts as arrived: 0.95 for an alpha
    // of 255.
    if (sprite->color.a < target - target / 20.0f) done = false;
  }
  if (done) Revealed();
}
