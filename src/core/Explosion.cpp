/*
 * Plays one list of sprites as a short or a full clip, while update grows and fades a ring beside
 * it. Each Explode method first finishes an interrupted boss, then sets the scale, starts a ring
 * if it uses one, stops the running routine and starts its own. sequence_ holds that routine, and
 * routineRunning marks a boss clip that has not reached its end. The routine's last lines hide the
 * sprite and the ring.
 */
#include "core/Explosion.h"

#include <algorithm>

#include "core/Entity.h"
#include "core/MatchMath.h"
#include "core/MatchOptions.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

bool Explosion::claim_instance() {
  // Only the main explosion is a singleton; the others never register.
  return !mainExplosion || SceneSingleton<Explosion>::claim_instance();
}

void Explosion::start() {
  // The Explode methods repeat this look-up, so they also work when called before start.
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  if (mainExplosion) {
    if (kv::SpriteRenderer* second = spriteRenderer2.get()) second->set_enabled(false);
    for (kv::GameObject* ring : {playerShockwave.get(), bossShockwave.get(), shockwave.get()})
      if (ring != nullptr) ring->transform().set_local_scale({0.0f, 0.0f, 1.0f});
  }
  startShockwave = false;
}

void Explosion::update() {
  if (!startShockwave) return;
  if (kv::GameObject* ring = shockwave.get()) {
    const float dt = world().time().delta_time;
    // Each frame covers a share of the remaining way to 1.5: at speed 5 and a frame of 0.02 s the
    // share is 0.1, so the ring goes from 0 to 0.15, then to 0.285.
    const glm::vec3 s = match::Lerp(ring->transform().local_scale(), glm::vec3(1.5f), dt * shockWaveSpeed);
    ring->transform().set_local_scale(s);
    // The ring fades over its clip, so that it is gone when the clip ends.
    ringElapsed_ += dt;
    if (auto* sprite = ring->get_component<kv::SpriteRenderer>())
      sprite->color.a = ringAlpha_ * std::max(0.0f, 1.0f - ringElapsed_ / ringLength_);
  }
}

// The previous ring is ended first because that restores its alpha. Otherwise a restart in
// mid-fade would save the faded value in ringAlpha_ as the ring's full one.
void Explosion::StartShockwave(kv::GameObject* ring, float length) {
  EndShockwave();
  if (ring == nullptr) return;
  ring->transform().set_local_scale({0.0f, 0.0f, 1.0f});
  shockwave = ring;
  startShockwave = true;
  ringElapsed_ = 0.0f;
  // The lower limit keeps update from dividing by zero when the clip has no length, as with fewer
  // than three sprites.
  ringLength_ = std::max(length, 0.01f);
  if (auto* sprite = ring->get_component<kv::SpriteRenderer>()) ringAlpha_ = sprite->color.a;
}

void Explosion::EndShockwave() {
  // Makes a second call harmless, and keeps ringAlpha_ from being written to a ring that is not
  // running.
  if (!startShockwave) return;
  startShockwave = false;
  kv::GameObject* ring = shockwave.get();
  if (ring == nullptr) return;
  ring->transform().set_local_scale({0.0f, 0.0f, 1.0f});
  if (auto* sprite = ring->get_component<kv::SpriteRenderer>()) sprite->color.a = ringAlpha_;
}

// Must follow the loop in PlayerSequence, or the ring would fade out before or after the last
// sprite. With 12 sprites and explosionSpeed 1, indices 2, 4, 6, 8 and 10 are shown for 1/12 s
// each, about 0.42 s in all.
float Explosion::PlayerClipLength() const {
  const std::size_t count = explosionSprites.size();
  if (count < 3) return 0.0f;
  // Frames 2, 4, 6, ... each for explosionSpeed / count.
  return explosionSpeed * static_cast<float>((count - 1) / 2) / static_cast<float>(count);
}

void Explosion::Show(kv::SpriteRenderer* renderer, const SpriteFrame& frame) {
  if (renderer == nullptr) return;
  renderer->set_sprite(frame.sprite, frame.frame);
  renderer->set_enabled(true);
}

void Explosion::Vibrate() {
  MatchOptions& options = MatchOptions::Of(world());
  if (options.Vibration()) options.VibrateOnce();
}

void Explosion::ExplosionOver() {
  if (spriteRenderer != nullptr) spriteRenderer->set_enabled(false);
}

void Explosion::FinishInterruptedBoss() {
  if (!routineRunning) return;
  // NOTE: a new blast cancels the running boss sequence before its sixth
  // frame; the boss it was blowing up goes at once instead of standing on.
  routineRunning = false;
  Entity* boss = bossDestroyed.get();
  bossDestroyed = nullptr;
  if (kv::SpriteRenderer* second = spriteRenderer2.get()) second->set_enabled(false);
  // routineRunning stays set after the sixth frame, so the boss may already be on its way out; the
  // check avoids deleting it twice.
  if (boss != nullptr && !boss->game_object().is_destroying()) boss->Delete();
}

void Explosion::ExplodePlayer(Entity* entity) {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  // Stopping the old routine further down skips its closing lines, so the boss and the second
  // renderer have to be settled here.
  FinishInterruptedBoss();
  // Without an entity the explosion plays where it already stands.
  if (entity != nullptr) {
    const glm::vec3 at = entity->transform().local_position();
    transform().set_local_position(at);
    if (kv::GameObject* ring = playerShockwave.get()) ring->transform().set_local_position(at);
  }
  transform().set_local_scale({700.0f, 700.0f, 1.0f});
  StartShockwave(playerShockwave.get(), PlayerClipLength());
  if (sequence_) stop_routine(sequence_);
  sequence_ = start_routine(PlayerSequence());
  Vibrate();
}

// Plays the short clip at the explosion's present position, without a ring of its own or a
// vibration.
void Explosion::ExplodeSpecialAttack() {
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  FinishInterruptedBoss();
  transform().set_local_scale({500.0f, 500.0f, 1.0f});
  if (sequence_) stop_routine(sequence_);
  sequence_ = start_routine(PlayerSequence());
}

kv::Routine Explosion::PlayerSequence() {
  const std::size_t count = explosionSprites.size();
  const float step = count == 0 ? 0.0f : explosionSpeed / static_cast<float>(count);
  // Every second frame from the third on: the short explosion of a ship.
  for (std::size_t i = 2; i < count; i += 2) {
    Show(spriteRenderer, explosionSprites[i]);
    co_await kv::wait(step);
  }
  // Cleared before the routine ends, so that a later blast does not try to stop a finished one.
  sequence_ = {};
  ExplosionOver();
  EndShockwave();
}

void Explosion::ExplodeBoss(Entity* entity) {
  if (entity == nullptr) return;
  if (spriteRenderer == nullptr) spriteRenderer = get_component<kv::SpriteRenderer>();
  FinishInterruptedBoss();
  bossDestroyed = entity;
  // Makes the boss a sibling of the explosion, so that moving the explosion in BossSequence does
  // not carry the boss along.
  entity->game_object().set_parent(game_object().parent(), true);
  if (kv::Animator* heat = heatwave.get()) heat->transform().set_position(entity->transform().position());
  transform().set_local_scale({1000.0f, 1000.0f, 1.0f});
  // The boss clip shows every sprite, so its length is the whole of explosionSpeed.
  StartShockwave(bossShockwave.get(), explosionSpeed);
  if (kv::Animator* heat = heatwave.get()) heat->play("Heatwave");
  if (sequence_) stop_routine(sequence_);
  // useExplode1 picks the renderer: the explosion's own, which moves the whole object and the heat
  // wave, or spriteRenderer2, which moves alone.
  sequence_ = start_routine(BossSequence(entity->useExplode1));
  Vibrate();
}

kv::Routine Explosion::BossSequence(bool first) {
  routineRunning = true;
  kv::SpriteRenderer* renderer = first ? spriteRenderer : spriteRenderer2.get();
  const std::size_t count = explosionSprites.size();
  const float step = count == 0 ? 0.0f : explosionSpeed / static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The place is read again at each step, so the blast follows a boss that still moves; once the
    // reference is empty it stays where it last was.
    if (Entity* boss = bossDestroyed.get()) {
      const glm::vec3 at = boss->transform().position();
      if (first) {
        if (kv::Animator* heat = heatwave.get()) heat->transform().set_position(at);
        transform().set_position(at);
      } else if (renderer != nullptr) {
        renderer->transform().set_position(at);
      }
    }
    // With no renderer nothing is shown, but the loop keeps its timing and the boss is still
    // deleted.
    Show(renderer, explosionSprites[i]);
    // Relies on the list holding at least six sprites.
    if (i == 5) {
      // The boss vanishes behind the sixth frame.
      if (Entity* boss = bossDestroyed.get()) boss->Delete();
    }
    co_await kv::wait(step);
  }
  routineRunning = false;
  sequence_ = {};
  ExplosionOver();
  EndShockwave();
  // ExplosionOver hides only the explosion's own renderer, so the second is hidden here.
  if (!first && renderer != nullptr) renderer->set_enabled(false);
}
