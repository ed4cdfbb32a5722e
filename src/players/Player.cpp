/*
 * Moves one local ship and passes its hits and gained lives on to the game mode. Steering calls
 * only set flags; update reads them each frame, eases velocity between -1 and 1 and turns it into
 * a sideways step. A hit starts invincibility and may stop the weapon; when the timer runs out,
 * the weapon may fire again if a match is in progress. Managers are looked up at each use, and a
 * missing one is skipped.
 */
#include "players/Player.h"

#include <cmath>

#include "core/ColliderManager.h"
#include "core/Explosion.h"
#include "core/GameModeManager.h"
#include "core/MatchMath.h"
#include "core/SlowMotion.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "players/PlayerEffects.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponManager.h"

// Blue's speed turns negative here, so the same right flag moves it towards the screen's left: at
// speed 1.8, velocity 0.5 and a 0.02 s frame the step is 0.018 for Red and -0.018 for Blue.
void Player::awake() {
  coll = get_component<kv::BoxCollider>();
  if (!isRed) speed = -speed;
}

void Player::MoveRight(bool action) { moveRight = action; }
void Player::MoveLeft(bool action) { moveLeft = action; }
void Player::CanMove(bool value) { canMove = value; }
void Player::GoForward() { goForward = true; }

void Player::update() {
  const float dt = world().time().delta_time;
  // Flying forward returns early, so the bank angle and the invincibility timer stand still for as
  // long as it lasts.
  if (goForward) {
    forwardVelocity = match::Lerp(forwardVelocity, 10.0f, dt * acceleration * 0.02f);
    glm::vec3 p = transform().local_position();
    // NOTE: by the size of the speed: Blue's speed is kept negative for its
    // mirrored controls, and with its sign Blue flew off its own edge
    // instead of across the arena.
    p.y += dt * std::abs(speed) * (isRed ? 1.0f : -1.0f) * std::abs(forwardVelocity);
    transform().set_local_position(p);
    SidewaysStep(dt);
    return;
  }
  if (canMove) {
    SidewaysStep(dt);
    transform().set_local_euler({0.0f, velocity * 25.0f, 0.0f});
  }
  if (invincible) {
    if (invincibleTimer > 0.0f) invincibleTimer -= dt;
    else StopInvincible(false);
  }
}

void Player::SidewaysStep(float dt) {
  const float k = dt * acceleration;
  if (moveRight && canMove) velocity = match::Lerp(velocity, 1.0f, k);
  // With both flags set the two pulls run in turn and nearly cancel: from 0 with k at 0.1,
  // velocity goes to 0.1 and then to -0.01.
  if (moveLeft && canMove) velocity = match::Lerp(velocity, -1.0f, k);
  if ((!moveRight && !moveLeft) || !canMove) velocity = match::Lerp(velocity, 0.0f, k * deceleration);

  const float trial = match::Sign(velocity) * speed * dt;
  const glm::vec3 p = transform().local_position();
  // A blocked step leaves velocity alone, so the ship keeps its bank while held against a wall.
  if (ColliderManager* walls = ColliderManager::Instance()) {
    const float width = coll != nullptr ? coll->size().x * std::abs(transform().local_scale().x) : 0.0f;
    // NOTE: the full trial step is tested, not the step scaled by velocity.
    if (walls->BlocksStep(p.x, width, trial)) return;
  }
  transform().set_local_position({p.x + trial * std::abs(velocity), p.y, p.z});
}

void Player::GetHit(Projectile* projectile) {
  if (invincible) return;  // the shot flies on and may hit something else
  if (projectile != nullptr) projectile->HitTarget();
  CommonGetHit();
}

void Player::GetHit(BossSpecialAttack*) {
  if (!invincible) CommonGetHit();
}

void Player::CommonGetHit() {
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_player_hit");
  // Comes before the mode is told, so whatever the mode does in response already finds the ship
  // invincible.
  SetInvincible();
  const GameMode* mode = GameModeManager::Current();
  const bool stopsFiring = mode == nullptr || mode->HitStopsFiring();
  if (!invincibleShooter && stopsFiring) {
    if (WeaponManager* manager = weaponManager.get()) manager->StopShoot();
  }
  if (GameModeManager* modes = GameModeManager::Instance()) modes->PlayerHit(isRed);
}

void Player::SetInvincible() {
  invincible = true;
  invincibleTimer = invincibleLength;
  if (PlayerEffects* effects = playerEffects.get()) effects->TransparentPulse(3);
}

// A forced stop only clears the state; a natural end also lets the weapon fire again, provided a
// match is running.
void Player::StopInvincible(bool force) {
  invincibleTimer = 0.0f;
  invincible = false;
  if (force) return;
  GameMode* mode = GameModeManager::Current();
  if (mode != nullptr && mode->GetMatchInProgress()) {
    if (WeaponManager* manager = weaponManager.get()) manager->AllowShoot();
  }
}

void Player::Explode() {
  if (Explosion* explosion = Explosion::Instance()) explosion->ExplodePlayer(this);
  if (SlowMotion* slow = SlowMotion::Instance()) slow->StartSlowMotion();
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->RemoveCollider(coll);
  if (WeaponManager* manager = weaponManager.get()) {
    if (Weapon* weapon = manager->selectedWeapon.get()) weapon->PlayerExploded();
  }
  game_object().set_active(false);
}

void Player::ReceiveLife(BonusLife* bonusLife) {
  if (GameMode* mode = GameModeManager::Current()) mode->LifeReceived(isRed, bonusLife);
}

void Player::ReceiveLife() { ReceiveLife(nullptr); }

void Player::InvinvibleShooter() { invincibleShooter = true; }

void Player::ResetWeapon() {
  if (WeaponManager* manager = weaponManager.get()) manager->ResetWeapon();
}
