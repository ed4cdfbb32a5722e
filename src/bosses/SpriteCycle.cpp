/*
 * Two small per-frame components: one turns a running clock into a sprite frame number, the other
 * destroys its object once the explosion beside it has been seen running and has stopped.
 */
#include "bosses/SpriteCycle.h"

#include <cmath>

#include "bosses/ExplosionCleanup.h"
#include "core/Explosion.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

void SpriteCycle::update() {
  if (frames <= 1) return;
  auto* renderer = get_component<kv::SpriteRenderer>();
  if (renderer == nullptr) return;
  clock_ += world().time().delta_time * framesPerSecond;
  renderer->frame = static_cast<int>(std::fmod(clock_, static_cast<float>(frames)));
}

void ExplosionCleanup::update() {
  auto* explosion = get_component<Explosion>();
  if (explosion == nullptr) return;
  if (explosion->routineRunning) {
    // Until this is set, an explosion that has not begun yet would look finished.
    seenRunning_ = true;
  } else if (seenRunning_) {
    world().destroy(&game_object());
  }
}
