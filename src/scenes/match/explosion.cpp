/*
 * Creates the arena's explosion: two shockwave rings and two explosion sprites, all siblings under
 * the arena, tied together by one Explosion component that gets pointers to them and its speed
 * from the content.
 */
#include "core/Explosion.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "scenes/match/match_parts.h"

namespace korvane::match {

namespace {

// Starts on frame 0 and returns the renderer, so the caller can still tint it or switch it off.
kv::SpriteRenderer* AddSprite(kv::GameObject* object, const std::string& sprite, glm::vec2 size, int layer) {
  auto* renderer = object->add_component<kv::SpriteRenderer>();
  renderer->set_sprite(sprite, 0);
  renderer->size = size;
  renderer->sorting_layer = layer;
  return renderer;
}

}  // namespace

Explosion* BuildExplosion(kv::World& world, kv::GameObject* arena, const MatchContent& content) {
  kv::GameObject* playerRing = world.create_object("Player Shockwave", arena);
  kv::GameObject* bossRing = world.create_object("Boss Shockwave", arena);
  for (kv::GameObject* ring : {playerRing, bossRing})
    AddSprite(ring, content.shockwaveSprite, {content.shockwaveSize, content.shockwaveSize}, kEffects)->color =
        kv::Color(1.0f, 1.0f, 1.0f, 0.55f);
  kv::GameObject* explosionObject = world.create_object("Explosion", arena);
  // Scaled up by the explosion itself.
  kv::SpriteRenderer* first = AddSprite(explosionObject, content.explosionSprite, {0.5f, 0.5f}, kEffects + 1);
  // Keeps the tiny sprite from being drawn until something enables it.
  first->set_enabled(false);
  // Built at 500 units, a thousand times the first one's 0.5, and like it one layer above the
  // rings.
  kv::SpriteRenderer* second =
      AddSprite(world.create_object("Explosion 2", arena), content.explosionSprite, {500.0f, 500.0f}, kEffects + 1);
  auto* explosion = explosionObject->add_component<Explosion>();
  explosion->mainExplosion = true;
  explosion->spriteRenderer = first;
  explosion->spriteRenderer2 = second;
  explosion->explosionSpeed = content.explosionSpeed;
  explosion->playerShockwave = playerRing;
  explosion->bossShockwave = bossRing;
  // Points at the same object as playerShockwave, so the player's ring is the one selected at
  // first.
  explosion->shockwave = playerRing;
  // Frames 0 to 7 of the same sprite, so the sheet needs at least eight.
  for (int i = 0; i < 8; ++i) explosion->explosionSprites.push_back({content.explosionSprite, i});
  return explosion;
}

}  // namespace korvane::match
