/*
 * Registers its box in the collision registry at start, then waits for a hit or for its timer.
 * Both ends meet in DestroyBarrier, which unregisters the box and plays "Disappear". The
 * animation's "Delete" event then removes the object.
 */
#include "weapons/Barrier.h"

#include "core/ColliderManager.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "core/SoundPlayer.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileHit.h"

void Barrier::start() {
  coll = get_component<kv::BoxCollider>();
  if (!audioSource) audioSource = get_component<kv::AudioSource>();
  if (ColliderManager* registry = ColliderManager::Instance(); registry != nullptr && coll != nullptr)
    registry->AddCollider(coll, Team::Barrier);
  // The handler holds a Ref, so an event that comes after the barrier is gone does nothing.
  if (kv::Animator* anim = animator.get())
    anim->on_event("Delete", [self = kv::Ref<Barrier>(this)] {
      if (Barrier* barrier = self.get()) barrier->Delete();
    });
}

void Barrier::update() {
  disappearCounter += world().time().delta_time;
  if (disappearCounter >= disappearTimer) DestroyBarrier();
}

void Barrier::on_destroy() {
  if (ColliderManager* registry = ColliderManager::Instance(); registry != nullptr && coll != nullptr)
    registry->RemoveCollider(coll);
}

void Barrier::GetHit(Projectile* projectile) {
  if (projectile != nullptr) {
    if (ProjectileHit* hit = projectile->projectileHit.get()) hit->animationLength = kStoppedShotHitLength;
    // A shatter at its own position breaks the shot at once.
    projectile->Explode(projectile->transform().local_position(), true);
    // Explode leaves stopMovement false for a shatter, so zero speed is what ends the shot's
    // travel along its axis.
    projectile->speed = 0.0f;
  }
  PlaySound();
  DestroyBarrier();
}

void Barrier::GetHit(BossSpecialAttack*) {
  PlaySound();
  DestroyBarrier();
}

void Barrier::DestroyBarrier() {
  // NOTE: far below zero, so the timer cannot end the barrier again while
  // it plays its way out.
  disappearCounter = -100.0f;
  // Unregistered before the animation plays, so a fading barrier stops no further shots.
  if (ColliderManager* registry = ColliderManager::Instance(); registry != nullptr && coll != nullptr)
    registry->RemoveCollider(coll);
  kv::Animator* anim = animator.get();
  // Without an animator or a playable state no "Delete" event would come, so the object is removed
  // directly.
  if (anim == nullptr || !anim->play("Disappear")) Delete();
}

void Barrier::Delete() { world().destroy(&game_object()); }

void Barrier::SetColors(kv::Color color) {
  // Each sprite keeps its own alpha; only the tint changes.
  for (const auto& ref : barrierSprites)
    if (kv::SpriteRenderer* s = ref.get()) s->color = color.with_alpha(s->color.a);
}

void Barrier::PlaySound() {
  if (kv::AudioSource* source = audioSource.get()) source->play();
  else if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_barrier");
}
