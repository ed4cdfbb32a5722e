/*
 * Counts time in update() and shows the next sprite when an interval has passed, at most one per
 * frame.
 */
#include "shell/SpriteAnimator.h"

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

void SpriteAnimator::Show(int index) {
  index_ = index;
  const std::string& name = sprites[static_cast<std::size_t>(index)];
  if (auto* image = get_component<kv::Image>()) image->sprite = name;
  if (auto* renderer = get_component<kv::SpriteRenderer>()) renderer->set_sprite(name);
}

void SpriteAnimator::update() {
  // An empty list stops it.
  if (sprites.empty() || animationSpeed <= 0.0f) return;
  const kv::Time& time = world().time();
  elapsed_ += isUnscaled ? time.unscaled_delta_time : time.delta_time;
  // An index of -1 means nothing is shown yet, so the first sprite appears without waiting.
  if (index_ >= 0 && elapsed_ < animationSpeed) return;
  // Keeps the remainder: 0.13 s at a 0.1 s interval leaves 0.03 s.
  if (index_ >= 0) elapsed_ -= animationSpeed;
  const int count = static_cast<int>(sprites.size());
  Show(isRandom ? world().random().range(0, count) : (index_ + 1) % count);
}
