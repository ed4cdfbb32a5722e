/*
 * Runs a ship of an online match on both devices and passes its owner's decisions on as remote
 * calls. On the owner, update turns the steering flags into movement; on the other device it only
 * counts down invincibility, and the position comes from the network session. Sending methods go
 * through Send to the other device, where ReceiveCall unpacks the arguments and the matching
 * _Other method repeats the effect. PV is filled in start, so before that IsMine is false and Send
 * does nothing. Hits that count meet in CommonGetHit.
 */
#include "netplay/Player_Online.h"

#include <cmath>

#include "bosses/Boss.h"
#include "core/ColliderManager.h"
#include "core/Explosion.h"
#include "core/GameModeManager.h"
#include "core/MatchMath.h"
#include "core/SlowMotion.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "netplay/BossFightManager_Online.h"
#include "netplay/BossManager_Online.h"
#include "netplay/OnlineMatch.h"
#include "netplay/VersusManager_Online.h"
#include "players/PlayerEffects.h"
#include "versus/VersusSpeedManager.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

namespace {

// Without a match object the room counts as a boss fight.
bool InVersusRoom() {
  const OnlineMatch* match = OnlineMatch::Instance();
  return match != nullptr && match->roomType == RoomType::Versus;
}

void PlayHitSound(kv::World& world) {
  if (SoundPlayer* sound = SoundPlayer::In(world)) sound->PlaySound("sfx_player_hit");
}

}  // namespace

// isRed must have its final value before this runs, since the sign of speed is chosen once here:
// 1.8 stays 1.8 for Red and becomes -1.8 for Blue.
void Player_Online::awake() {
  coll = get_component<kv::BoxCollider>();
  // Blue's buttons are mirrored like the local Blue ship's.
  if (!isRed) speed = -speed;
}

void Player_Online::start() {
  PV = get_component<RoomView>();
  OnlineMatch* match = OnlineMatch::Instance();
  if (match != nullptr)
    if (kv::GameObject* parent = match->gameParent.get()) game_object().set_parent(parent, false);

  // Red enters from below, starting at y -1200 and gliding to -650. Blue keeps the default target
  // and comes from 1200 down to 650.
  if (isRed) targetY = -kEdge;
  transform().set_local_position({0.0f, isRed ? -kStartDistance : kStartDistance, 0.0f});
  const glm::vec3 s = transform().local_scale();
  // Taking the absolute value first makes the result independent of the sign in the template: Red
  // ends upright and Blue flipped vertically.
  transform().set_local_scale({s.x, std::abs(s.y) * (isRed ? 1.0f : -1.0f), s.z});

  if (WeaponManager* manager = weaponManager.get()) {
    manager->isOnline = true;
    manager->playerOnline = this;
    manager->playerOnlineObject = &game_object();
    manager->player = this;
    if (match != nullptr && !manager->projectileParent) manager->projectileParent = match->gameParent;
    // The manager reports a versus shot through this callback, which sends it on under this ship's
    // view. It captures this, so it must not be called once the ship is gone.
    manager->sendShootVS = [this](bool isLeft) {
      const kv::RpcArg args[] = {isLeft};
      Send("ShootVS_Other", args);
    };
    if (VersusSpeedManager* speeds = VersusSpeedManager::Instance()) {
      (isRed ? speeds->redWeapons_L : speeds->blueWeapons_L) = manager->vs_weapons_L;
      (isRed ? speeds->redWeapons_R : speeds->blueWeapons_R) = manager->vs_weapons_R;
    }
  }

  // The match and the mode learn of the ship last, when its parent, position and weapons are
  // already set up.
  if (match != nullptr) match->ShipArrived(*this);
  if (GameMode* mode = GameModeManager::Current()) {
    if (isRed) mode->SetRed(this);
    else mode->SetBlue(this);
  }
}

bool Player_Online::IsMine() const {
  const RoomView* view = PV.get();
  return view != nullptr && view->IsMine();
}

void Player_Online::Send(std::string_view method, std::span<const kv::RpcArg> args) {
  if (RoomView* view = PV.get()) view->RPC(method, kv::RpcTarget::Others, args);
}

void Player_Online::update() {
  const float dt = world().time().delta_time;
  // Both devices run this countdown for their own copy. The flag falls on the first frame that
  // finds the timer at zero or below, and scaled time makes the protection last longer in slow
  // motion.
  if (invincible) {
    if (invincibleTimer > 0.0f) invincibleTimer -= dt;
    else StopInvincible(false);
  }
  // The other device's copy moves by the owner's transforms alone.
  if (!IsMine()) return;
  glm::vec3 p = transform().local_position();
  if (goForward) {
    // The forward speed eases toward 10 with a small factor, so the ship leaves slowly and gathers
    // pace. Direction comes from isRed, and speed is taken as an absolute value because Blue's is
    // negative.
    forwardVelocity = match::Lerp(forwardVelocity, 10.0f, dt * acceleration * 0.02f);
    p.y += dt * std::abs(speed) * (isRed ? 1.0f : -1.0f) * std::abs(forwardVelocity);
    transform().set_local_position(p);
    // Called even when canMove is false, so that leftover sideways velocity fades out during the
    // flight.
    SidewaysStep(dt, false);
    return;
  }
  // Each frame closes a share of the remaining distance. At the default speed of 5 and a frame of
  // 0.02 s that is a tenth, so Red moves from -1200 to -1145 first. Capping the share at 1 keeps a
  // long frame from overshooting the target.
  if (isArriving) {
    p.y += (targetY - p.y) * std::min(1.0f, dt * moveTransitionSpeed);
    // NOTE: the glide never quite reaches its target, so the last hair is
    // closed at once.
    if (std::abs(targetY - p.y) < 1.0f) p.y = targetY;
    transform().set_local_position(p);
    // Red rises to its target and Blue descends to it, hence the opposite comparisons. Once
    // isArriving is false, y is no longer changed here.
    if (isRed ? p.y >= targetY : p.y <= targetY) isArriving = false;
  }
  if (canMove) SidewaysStep(dt, true);
}

// velocity is a signed share of full speed, eased toward 1, -1 or 0, rather than a distance. With
// both flags set the two pulls work against each other, and with neither set deceleration scales
// the return to rest.
void Player_Online::SidewaysStep(float dt, bool tilt) {
  const float k = dt * acceleration;
  if (moveRight && canMove) velocity = match::Lerp(velocity, 1.0f, k);
  if (moveLeft && canMove) velocity = match::Lerp(velocity, -1.0f, k);
  if ((!moveRight && !moveLeft) || !canMove) velocity = match::Lerp(velocity, 0.0f, k * deceleration);

  // The walls are tested with a full-speed step, while the move itself is scaled by the size of
  // velocity. With speed 1.8, a frame of 0.02 s and velocity 0.5, trial is 0.036 and the ship
  // moves 0.018. Blue's negative speed reverses both the test and the move.
  const float trial = match::Sign(velocity) * speed * dt;
  const glm::vec3 p = transform().local_position();
  bool blocked = false;
  if (ColliderManager* walls = ColliderManager::Instance()) {
    const float width = coll != nullptr ? coll->size().x * std::abs(transform().local_scale().x) : 0.0f;
    blocked = walls->BlocksStep(p.x, width, trial);
  }
  if (!blocked) transform().set_local_position({p.x + trial * std::abs(velocity), p.y, p.z});
  // The ship leans in proportion to velocity, up to 25 degrees at full speed; 0.5 gives 12.5.
  if (tilt) transform().set_local_euler({0.0f, velocity * 25.0f, 0.0f});
}

// ---------------------------------------------------------------- hits

void Player_Online::GetHit(Projectile* projectile) {
  // NOTE: a shot passes through an invincible ship frame after frame; only
  // a hit that counts is logged.
  if (invincible) return;
  kv::log_info("Hit by Normal Attack");
  if (projectile != nullptr) projectile->HitTarget();
  CommonGetHit();
}

// A special attack has no projectile id to send, so the owner reports -1 for both values, and the
// receiver then applies the hit without looking for a shot.
void Player_Online::GetHit(BossSpecialAttack*) {
  if (invincible) return;
  kv::log_info("Hit by Special Attack");
  // NOTE: reported before the hit makes the ship invincible, which would
  // silence the report.
  if (IsMine()) ProjectileHitMe(-1, -1);
  CommonGetHit();
}

// Invincibility is set before the mode hears of the hit, so anything PlayerHit does already meets
// a protected ship and may still override that state. With no current mode, a hit stops firing by
// default.
void Player_Online::CommonGetHit() {
  PlayHitSound(world());
  SetInvincible();
  const GameMode* mode = GameModeManager::Current();
  const bool stopsFiring = mode == nullptr || mode->HitStopsFiring();
  if (!invincibleShooter && stopsFiring)
    if (WeaponManager* manager = weaponManager.get()) manager->StopShoot();
  if (GameModeManager* modes = GameModeManager::Instance()) modes->PlayerHit(isRed);
}

// Restarts the full countdown, even if one is already running.
void Player_Online::SetInvincible() {
  invincible = true;
  invincibleTimer = invincibleLength;
  if (PlayerEffects* effects = playerEffects.get()) effects->TransparentPulse(3);
}

// With force only the state is cleared. Otherwise this is the counterpart of the StopShoot call in
// CommonGetHit and lets the weapons fire again, but only while the match is in progress.
void Player_Online::StopInvincible(bool force) {
  invincibleTimer = 0.0f;
  invincible = false;
  if (force) return;
  GameMode* mode = GameModeManager::Current();
  if (mode != nullptr && mode->GetMatchInProgress())
    if (WeaponManager* manager = weaponManager.get()) manager->AllowShoot();
}

// Deactivation comes last, after the explosion, the collider manager and the weapon have dealt
// with the ship while it is still active. The object is switched off rather than destroyed.
void Player_Online::Explode() {
  if (Explosion* explosion = Explosion::Instance()) explosion->ExplodePlayer(this);
  if (SlowMotion* slow = SlowMotion::Instance()) slow->StartSlowMotion();
  if (ColliderManager* colliders = ColliderManager::Instance()) colliders->RemoveCollider(coll);
  if (WeaponManager* manager = weaponManager.get()) {
    manager->StopShoot();
    if (Weapon* weapon = manager->selectedWeapon.get()) weapon->PlayerExploded();
  }
  game_object().set_active(false);
}

void Player_Online::ResetWeapon() {
  if (WeaponManager* manager = weaponManager.get()) manager->ResetWeapon();
}

// ---------------------------------------------------------------- sent by the owner

void Player_Online::Ready() { Send("Ready_Other"); }

void Player_Online::ProjectileHitMe(int currentBossIndex, int projectileID) {
  if (invincible) return;
  const kv::RpcArg args[] = {currentBossIndex, projectileID};
  Send("ProjectileHitMe_Other", args);
}

void Player_Online::ShotHitMe(Projectile& shot) {
  int index = 0;
  if (const BossManager_Online* roster = BossManager_Online::Instance()) index = roster->GetBossIndex(shot.myBoss.get());
  // A negative index is raised to 0 because -1 is reserved for hits without a projectile. If the
  // receiver then finds no shot with this id under that boss, it still applies the hit.
  ProjectileHitMe(std::max(index, 0), shot.id);
}

void Player_Online::ProjectileHitBoss(int currentBossIndex, int projectileID) {
  const kv::RpcArg args[] = {currentBossIndex, projectileID};
  Send("ProjectileHitBoss_Other", args);
}

void Player_Online::PlayerDestroyedBoss(int bossIndex) {
  const kv::RpcArg args[] = {bossIndex};
  Send("PlayerDestroyedBoss_Other", args);
}

// The bonus object is handed to the mode only on this device. The remote call carries no reference
// to it, so the receiver passes null.
void Player_Online::ReceiveLife(BonusLife* bonusLife) {
  if (BossFightManager_Online* mode = BossFightManager_Online::Instance()) mode->LifeReceived(isRed, bonusLife);
  Send("ReceiveLife_Other");
}

void Player_Online::SelectedWeapon(int weapon, bool isLeft) {
  const kv::RpcArg args[] = {weapon, isLeft};
  Send("SelectedWeapon_Other", args);
}

// Sends nothing itself; the report to the other device goes through the sendShootVS callback that
// start gave the manager.
void Player_Online::ShootVS(bool isLeft) {
  if (WeaponManager* manager = weaponManager.get()) manager->ShootVS(isLeft);
}

// ---------------------------------------------------------------- received

void Player_Online::Ready_Other() {
  if (GameMode* mode = GameModeManager::Current()) mode->OtherPlayerReady(isRed);
}

void Player_Online::SelectedWeapon_Other(int weapon, bool isLeft) {
  VersusManager_Online* versus = VersusManager_Online::Instance();
  if (versus == nullptr) return;
  if (isRed) versus->Red_SelectWeapon_Other(weapon, isLeft);
  else versus->Blue_SelectWeapon_Other(weapon, isLeft);
}

void Player_Online::ShootVS_Other(bool isLeft) {
  if (WeaponManager* manager = weaponManager.get()) manager->ShootVS_Other(isLeft);
}

void Player_Online::ProjectileHitMe_Other(int currentBossIndex, int projectileID) {
  PlayHitSound(world());
  // The hit was decided on the owner's device; this copy's own count-down
  // must not swallow it.
  invincibleTimer = 0.0f;
  invincible = false;
  // In versus, or with index -1, no boss shot can be looked up, so the hit is applied directly.
  if (InVersusRoom() || currentBossIndex == -1) {
    ColliderHit_MissingProjectile(*this, "Forced");
    return;
  }
  // Each device has its own copy of the shot, so it is found again by boss index and id. Shots
  // that have stopped detecting are skipped, as they have already done their work.
  Projectile* shot = nullptr;
  if (BossManager_Online* roster = BossManager_Online::Instance())
    if (Boss* boss = roster->BossAt(currentBossIndex))
      for (const auto& ref : boss->shotProjectiles)
        if (Projectile* p = ref.get(); p != nullptr && p->id == projectileID && !p->stopDetection) {
          shot = p;
          break;
        }
  if (shot == nullptr) {
    ColliderHit_MissingProjectile(*this, "Forced");
    return;
  }
  shot->SetTag("Forced");
  // The copy of the shot may be at another height when the call arrives, so it is brought level
  // with the ship before the hit is played. Its x and depth stay as they are.
  const glm::vec3 at = shot->transform().position();
  shot->transform().set_position({at.x, transform().position().y, at.z});
  ColliderHit(*shot, Team::Forced);
}

void Player_Online::ProjectileHitBoss_Other(int currentBossIndex, int projectileID) {
  PlayHitSound(world());
  if (InVersusRoom()) return;
  BossManager_Online* roster = BossManager_Online::Instance();
  Boss* boss = roster != nullptr ? roster->BossAt(currentBossIndex) : nullptr;
  // The weapon manager decides whose shots to search; the ship's colour is used only when there is
  // no manager.
  const ProjectileOwner owner = weaponManager ? weaponManager->projectileOwner
                                              : (isRed ? ProjectileOwner::PlayerRed : ProjectileOwner::PlayerBlue);
  // PlayerBlue's shots get the tag ending in R and the others the one ending in B. The same string
  // goes to TeamOfTag below, so tag and team stay consistent.
  const char* tag = owner == ProjectileOwner::PlayerBlue ? "Projectile_Player_R" : "Projectile_Player_B";
  // One list holds the shots of both ships, so the owner has to match as well as the id.
  Projectile* shot = nullptr;
  if (ProjectileManager* shots = ProjectileManager::Instance())
    for (const auto& ref : shots->projectiles)
      if (Projectile* p = ref.get();
          p != nullptr && p->projectileOwner == owner && p->id == projectileID && !p->stopDetection) {
        shot = p;
        break;
      }
  if (boss == nullptr) {
    // The boss is gone here already; the shot has nothing left to hit.
    return;
  }
  // The boss takes the hit even if the shot has already vanished here, so that both devices count
  // it.
  if (shot == nullptr) {
    ColliderHit_MissingProjectile(*boss, tag);
    return;
  }
  shot->SetTag(tag);
  const glm::vec3 at = shot->transform().local_position();
  shot->transform().set_local_position({at.x, 0.0f, at.z});
  boss->ColliderHit(*shot, TeamOfTag(tag));
}

void Player_Online::PlayerDestroyedBoss_Other(int bossIndex) {
  if (BossManager_Online* roster = BossManager_Online::Instance()) roster->DestroyReported(bossIndex);
}

// The counterpart of ReceiveLife: this copy's isRed tells the mode which side gains the life.
void Player_Online::ReceiveLife_Other() {
  if (BossFightManager_Online* mode = BossFightManager_Online::Instance()) mode->LifeReceived(isRed, nullptr);
}

// Returns false only for a name it does not know. A known call whose arguments cannot be read as
// expected is ignored but still counts as handled. For SelectedWeapon_Other with 2 and true, i0 is
// 2 and the second argument is read separately as a bool.
bool Player_Online::ReceiveCall(const kv::RemoteCall& call) {
  const std::string& m = call.method;
  const auto i0 = Arg<std::int32_t>(call, 0);
  const auto i1 = Arg<std::int32_t>(call, 1);
  if (m == "Ready_Other") Ready_Other();
  else if (m == "SelectedWeapon_Other") {
    if (const auto left = Arg<bool>(call, 1); i0 && left) SelectedWeapon_Other(*i0, *left);
  } else if (m == "ShootVS_Other") {
    if (const auto left = Arg<bool>(call, 0)) ShootVS_Other(*left);
  } else if (m == "ProjectileHitMe_Other") {
    if (i0 && i1) ProjectileHitMe_Other(*i0, *i1);
  } else if (m == "ProjectileHitBoss_Other") {
    if (i0 && i1) ProjectileHitBoss_Other(*i0, *i1);
  } else if (m == "PlayerDestroyedBoss_Other") {
    if (i0) PlayerDestroyedBoss_Other(*i0);
  } else if (m == "ReceiveLife_Other") ReceiveLife_Other();
  else return false;
  return true;
}
