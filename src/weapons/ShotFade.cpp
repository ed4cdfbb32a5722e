/*
 * Dims a shot by the distance it has flown past the middle line and deletes it at the far end.
 */
#include "weapons/ShotFade.h"

#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "weapons/Projectile.h"

void ShotFade::late_update() {
  Projectile* shot = get_component<Projectile>();
  if (shot == nullptr || shot->stopDetection) return;  // a hit plays its own animation
  const float travelled = transform().local_position().y * direction;
  if (travelled <= kFadeFrom) return;
  // Blue's shot at y -300 has travelled 300, so t is 0.4 and alpha 0.6.
  const float t = (travelled - kFadeFrom) / (kFadeTo - kFadeFrom);
  if (t >= 1.0f) {
    shot->Delete();
    return;
  }
  for (const auto& ref : shot->projectileSprites)
    if (kv::SpriteRenderer* sprite = ref.get()) sprite->color.a = 1.0f - t;
}
