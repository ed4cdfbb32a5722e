/*
 * Moves a thrown disc towards its landing point and hands it to the ship's selected weapon on
 * contact; the ticket below reacts to being collected instead. Throw() has to set the landing
 * point before start() runs, since start() measures the arc's length from it.
 */
#include "modes/Collectable_Disc.h"

#include <cmath>

#include "core/MatchMath.h"
#include "core/SoundPlayer.h"
#include "engine/animator.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "players/Player.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

void Collectable_Disc::start() {
  coll = get_component<kv::BoxCollider>();
  isActive = false;
  initialDistance = std::abs(discPosition.x - transform().local_position().x);
}

void Collectable_Disc::update() {
  const float dt = world().time().delta_time;
  const glm::vec3 p = transform().local_position();
  const float x = match::Lerp(p.x, discPosition.x, dt * speed);
  const float a = std::abs(x - discPosition.x);
  const float half = initialDistance * 0.5f;
  // Height factor: 0 at both ends, 1 halfway. Thrown from 600 away, half is 300, so a = 600 gives
  // 0, a = 300 gives 1 and a peak of yOffset. A zero distance would divide by zero, hence the
  // test.
  const float h = half > 0.0f ? 1.0f - std::abs((a - half) / half) : 0.0f;
  // Clamped because a disc further out than its start would give the square root a negative value.
  const float arc = std::sqrt(std::max(0.0f, h));
  if (a <= kLandingReach && !isActive) {
    isActive = true;
    if (kv::Animator* anim = animator.get()) anim->set_enabled(true);
  }
  transform().set_local_position({x, discPosition.y + arc * yOffset * initialDistance / 600.0f, p.z});
  if (!isActive) return;
  CheckColliders();
  if (OutOfBounds()) Delete();
}

void Collectable_Disc::CollidedWithPlayer(Player* player) {
  if (player == nullptr) return;
  if (WeaponManager* manager = player->weaponManager.get())
    if (Weapon* weapon = manager->selectedWeapon.get()) weapon->Collect(this);
}

// Flips the sign of yOffset for the other side, so call it once per disc.
void Collectable_Disc::Throw(glm::vec3 landing, bool isRed, kv::Color color) {
  discPosition = landing;
  if (!isRed) yOffset = -yOffset;
  SetColors(color);
}

void Collectable_Disc::SetColors(kv::Color color) {
  for (const auto& ref : collectableSprites)
    if (kv::SpriteRenderer* s = ref.get()) s->color = color.with_alpha(s->color.a);
}

void Collectable_Ticket::Collect() {
  // Cleared first: the projectile check then returns early and the ticket can't be collected
  // twice.
  isActive = false;
  Hide(0.0f);
  if (SoundPlayer* player = SoundPlayer::In(world()); player != nullptr && !sound.empty()) player->PlaySound(sound);
}
