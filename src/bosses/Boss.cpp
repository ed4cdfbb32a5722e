/*
 * Runs one boss from its first hit to its removal and cycles it through its weapon variants. Hits
 * lower the health, which drives the crack and fire overlays, and the hit that uses it up leads to
 * Destroy, which takes effect once. Firing is a chain of delayed shots: StartShooting or
 * NextWeapon settles the variant, then ShotRoutine waits out its preparation time and fires.
 * Online, the device that owns the network view makes these choices, and the other copy replays
 * them through Shoot_Other and StopShoot_Other. The handles shot_ and freeze_ hold the running
 * routines, so a new order can replace or cancel them.
 */
#include "bosses/Boss.h"

#include <algorithm>

#include "bosses/BossBehaviour.h"
#include "bosses/BossManager.h"
#include "bosses/BossMovement.h"
#include "bosses/BossWeapon.h"
#include "core/EarthShake.h"
#include "core/Explosion.h"
#include "core/FlashEffect.h"
#include "core/GameModeManager.h"
#include "core/MatchOptions.h"
#include "core/NetworkView.h"
#include "core/OnlineArena.h"
#include "core/SeasonalEvents.h"
#include "core/SlowMotion.h"
#include "core/SoundPlayer.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/sprite_mask.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

void Boss::start() {
  const MatchOptions& options = MatchOptions::Of(world());
  fire1Selected = -1;
  addFireEffect = options.FireEffect();
  maxHealth = health;
  if (!weapons.empty() && selectedWeapon < 0) selectedWeapon = 0;
  if (options.BestPerformance() && !lowPerformanceTemplate.empty() && !bestPerformanceTemplate.empty()) {
    for (auto& variant : weapons)
      if (BossWeapon* weapon = variant.bossWeapon.get(); weapon != nullptr &&
                                                          weapon->projectileTemplate == lowPerformanceTemplate)
        weapon->projectileTemplate = bestPerformanceTemplate;
  }
}

// Runs on below zero, which NextWeapon reads as time used up; StartShooting and a change of
// variant refill it.
void Boss::update() { keepWeaponCounter -= world().time().delta_time; }

NetworkView* Boss::View() const { return isOnline ? dynamic_cast<NetworkView*>(PV.get()) : nullptr; }

// NOTE: a boss without a network view (offline, or an online copy not yet
// bound to the room) is decided by this device.
bool Boss::OwnsNetworkView() const {
  const NetworkView* view = View();
  return view == nullptr || view->IsMine();
}

void Boss::SendToOther(std::string_view method, std::span<const kv::RpcArg> args) {
  if (NetworkView* view = View(); view != nullptr && view->IsMine()) view->RPC(method, kv::RpcTarget::Others, args);
}

// Returns null for an index outside the list, such as the initial -1. The pointer leads into
// weapons and may dangle once that vector grows, so it must not be kept across a wait.
Boss::BossWeaponVariant* Boss::SelectedVariant() {
  if (selectedWeapon < 0 || selectedWeapon >= static_cast<int>(weapons.size())) return nullptr;
  return &weapons[static_cast<std::size_t>(selectedWeapon)];
}

// Moves the full-health mark along with the health, because UpdateCracks measures damage as a
// share of maxHealth.
void Boss::SetHealth(float newHealth) {
  health = newHealth;
  maxHealth = newHealth;
}

// A hit without a projectile costs 1 health. Shots that land after the killing one return at the
// top and add nothing to the mode's damage count. The killing hit goes to Destroy and does not
// freeze, even when it comes from a freezing shot.
void Boss::GetHit(Projectile* projectile) {
  if (health <= 0.0f) return;
  const float damage = projectile != nullptr ? projectile->damage : 1.0f;
  health -= damage;
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_boss_hit");
  if (projectile != nullptr) projectile->HitTarget();
  if (GameMode* mode = GameModeManager::Current()) mode->AddDamageDone(damage);
  if (health <= 0.0f) {
    Destroy(false);
  } else if (projectile != nullptr && projectile->projectileEffect == ProjectileEffect::Freeze) {
    if (SeasonalEvents* events = SeasonalEvents::In(world())) events->SnowballedBoss();
    // A second freezing shot drops the running wait, so the freeze lasts kFreezeSeconds from the
    // latest hit. Otherwise the older routine would wake first and release the movement early.
    if (freeze_) stop_routine(freeze_);
    freeze_ = start_routine(Freeze());
  }
  if (FlashEffect* flash = flashEffect.get()) flash->Flash();
  UpdateCracks();
}

// Holds the movement but leaves shot_ alone, so a shot in preparation still goes off. Clearing
// freeze_ at the end is what makes IsFrozen false again.
kv::Routine Boss::Freeze() {
  if (BossMovement* movement = bossMovement.get()) movement->ForceStopMove(true);
  if (kv::GameObject* effect = freezeEffect.get()) effect->set_active(true);
  co_await kv::wait(kFreezeSeconds);
  if (kv::GameObject* effect = freezeEffect.get()) effect->set_active(false);
  if (BossMovement* movement = bossMovement.get()) movement->ForceStopMove(false);
  freeze_ = {};
}

kv::Routine Boss::DeleteLater() {
  co_await kv::wait(kDeleteFallbackSeconds);
  Delete();
}

// Ends the boss without a hit, so no damage is credited to the game mode. Health drops to 0 first,
// so GetHit refuses later shots and UpdateCracks shows its last stage.
void Boss::PlayerDestroyedBoss() {
  if (health <= 0.0f) return;
  health = 0.0f;
  Destroy(true);
  if (FlashEffect* flash = flashEffect.get()) flash->Flash();
  UpdateCracks();
}

void Boss::SetCracks(std::size_t index) {
  if (index >= cracks.size()) return;
  kv::SpriteMask* mask = cracksSpriteMask.get();
  if (mask == nullptr) return;
  mask->sprite = cracks[index];
  // The crack stage is drawn by a renderer beside the mask.
  if (auto* renderer = mask->get_component<kv::SpriteRenderer>()) {
    renderer->set_sprite(cracks[index]);
    renderer->set_enabled(true);
  }
}

// Draws 0 or 1 once and keeps it in fire1Selected; later calls return early, so repeated hits in
// this stage do not light the second overlay.
void Boss::FireStage1() {
  if (!addFireEffect || fire1Selected != -1) return;
  const int pick = world().random().range(0, 2);
  fire1Selected = pick;
  if (pick < static_cast<int>(fireGroup1.size()))
    if (kv::GameObject* fire = fireGroup1[static_cast<std::size_t>(pick)].get()) fire->set_active(true);
}

void Boss::FireStage2() {
  if (!addFireEffect) return;
  // Takes the index stage 1 did not: pick 0 gives 1, pick 1 gives 0. If one hard hit skipped stage
  // 1, fire1Selected is still -1 and index 1 is used.
  const std::size_t k = fire1Selected == 1 ? 0 : 1;
  if (k < fireGroup2.size())
    if (kv::GameObject* fire = fireGroup2[k].get()) fire->set_active(true);
}

// Tests the lowest threshold first, since a low health passes the higher ones too. With maxHealth
// 200 and health 90, three sprites give stage 0 (above 80, within 140), while four give stage 1
// (above 80, within 120).
void Boss::UpdateCracks() {
  if (maxHealth <= 0.0f) return;
  if (cracks.size() <= 3) {
    if (health <= maxHealth * 0.25f) {
      FireStage2();
      SetCracks(2);
    } else if (health <= maxHealth * 0.4f) {
      FireStage1();
      SetCracks(1);
    } else if (health <= maxHealth * 0.7f) {
      SetCracks(0);
    }
    return;
  }
  if (health <= maxHealth * 0.2f) {
    FireStage2();
    SetCracks(3);
  } else if (health <= maxHealth * 0.4f) {
    FireStage1();
    SetCracks(2);
  } else if (health <= maxHealth * 0.6f) {
    SetCracks(1);
  } else if (health <= maxHealth * 0.8f) {
    SetCracks(0);
  }
}

void Boss::Destroy(bool forced) {
  if (destroyed_) return;
  // Set before anything else, so a second call, even one reached from the steps below, returns at
  // once.
  destroyed_ = true;
  if (BossMovement* movement = bossMovement.get()) movement->BossDestroyed();
  StopShooting();
  if (auto* box = get_component<kv::BoxCollider>()) box->set_enabled(false);
  if (SlowMotion* slow = SlowMotion::Instance()) slow->StartSlowMotion();
  if (EarthShake* shake = EarthShake::Instance()) shake->StartEarthShake();
  if (Explosion* explosion = explosionEffect.get()) {
    // NOTE: the explosion moves the boss under the explosion's own parent,
    // so an explosion that travels inside the boss steps out beside it first.
    kv::GameObject& blast = explosion->game_object();
    for (kv::GameObject* p = blast.parent(); p != nullptr; p = p->parent())
      if (p == &game_object()) {
        blast.set_parent(game_object().parent(), true);
        break;
      }
    explosion->ExplodeBoss(this);
    start_routine(DeleteLater());
  } else {
    Delete();
  }
  ShatterProjectiles();
  // An online boss belongs to the online roster, not to this scene's.
  if (isOnline) {
    if (OnlineArena* online = OnlineArena::In(world())) online->OnlineBossDestroyed(*this, forced);
  } else if (BossManager* roster = BossManager::Instance()) {
    roster->BossDestroyed(this);
  }
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->GetDestroyed();
}

void Boss::Spawn() {
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->Spawn();
}

void Boss::AddedCollider() {
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->AddedCollider();
}

void Boss::RemovedCollider() {
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->RemovedCollider();
}

// moveBossMiddle wins when both flags are set. A variant without a weapon lets the boss move, so a
// halt ordered for the previous variant does not linger.
void Boss::ApplyVariantMovement() {
  BossMovement* movement = bossMovement.get();
  BossWeaponVariant* variant = SelectedVariant();
  if (movement == nullptr || variant == nullptr) return;
  BossWeapon* weapon = variant->bossWeapon.get();
  if (weapon != nullptr && weapon->moveBossMiddle) {
    movement->MoveMiddle();
  } else if (weapon != nullptr && weapon->stopBoss) {
    movement->StopMove();
  } else {
    movement->AllowMove();
  }
}

// Refused on a copy that does not own the view; that copy fires when Shoot_Other arrives. The
// first shot comes after the variant's preparation time, not at once.
void Boss::StartShooting() {
  if (destroyed_ || !OwnsNetworkView()) return;
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->StartShooting();
  BossWeaponVariant* variant = SelectedVariant();
  if ((variant == nullptr || !variant->bossWeapon) && !weapons.empty()) selectedWeapon = 0;
  canShoot = true;
  ApplyVariantMovement();
  keepWeaponCounter = keepWeaponTime;
  StartShotRoutine();
}

void Boss::StartShotRoutine() {
  // NOTE: one pending preparation at a time, so a repeated order to fire
  // does not fire the variant twice.
  if (shot_) stop_routine(shot_);
  shot_ = start_routine(ShotRoutine());
}

kv::Routine Boss::ShotRoutine() {
  BossWeaponVariant* variant = SelectedVariant();
  if (variant == nullptr) {
    shot_ = {};
    co_return;
  }
  const float wait = variant->isRandom
                         ? world().random().range(variant->minPreparationTime, variant->maxPreparationTime)
                         : variant->preparationTime;
  co_await kv::wait(wait);
  // Cleared before Shoot, so a StartShotRoutine reached from inside the shot starts a fresh
  // routine instead of stopping this one while it runs.
  shot_ = {};
  variant = SelectedVariant();
  if (variant == nullptr) co_return;
  if (BossWeapon* weapon = variant->bossWeapon.get()) {
    const kv::RpcArg index[] = {static_cast<std::int32_t>(selectedWeapon)};
    SendToOther("Shoot_Other", index);
    weapon->Shoot();
  }
}

void Boss::StopShooting() {
  // Has to precede canShoot = false, because the flag tells whether the other copy has a shot to
  // stop.
  if (canShoot) SendToOther("StopShoot_Other", {});
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->StopShooting();
  canShoot = false;
  if (BossWeaponVariant* variant = SelectedVariant())
    if (BossWeapon* weapon = variant->bossWeapon.get()) weapon->Stop();
  if (shot_) {
    stop_routine(shot_);
    shot_ = {};
  }
}

// With keepWeapon on and keepWeaponTime 3, a call after 2 seconds repeats the variant and one
// after 3.5 moves on. While canShoot is false, the choice and the movement still change but no
// shot is started.
void Boss::NextWeapon() {
  if (!OwnsNetworkView() || weapons.empty()) return;
  if (keepWeapon && keepWeaponCounter > 0.0f && canShoot) {
    StartShotRoutine();
    return;
  }
  const int previous = selectedWeapon;
  const int count = static_cast<int>(weapons.size());
  if (isRandom) {
    kv::Random& random = world().random();
    int pick = random.range(0, count);
    if (!canRepeat && previous >= 0 && previous < count) {
      const BossWeapon* previousWeapon = weapons[static_cast<std::size_t>(previous)].bossWeapon.get();
      // Compares weapons, not indexes, so two entries sharing a weapon count as a repeat. The 30
      // tries end the loop when no other weapon exists, as with a single variant; the last draw
      // then stands.
      for (int i = 0; i < 30 && weapons[static_cast<std::size_t>(pick)].bossWeapon.get() == previousWeapon; ++i)
        pick = random.range(0, count);
    }
    selectedWeapon = pick;
  } else {
    selectedWeapon = previous < 0 ? 0 : (previous + 1) % count;
  }
  ApplyVariantMovement();
  if (!canShoot) return;
  if (selectedWeapon != previous) keepWeaponCounter = keepWeaponTime;
  StartShotRoutine();
}

void Boss::ShatterProjectiles() {
  shotProjectiles.erase(std::remove_if(shotProjectiles.begin(), shotProjectiles.end(),
                                       [](const kv::Ref<Projectile>& p) { return !p; }),
                        shotProjectiles.end());
  const glm::vec3 at = transform().local_position();
  // NOTE: a copy, because a shattering shot may end and be purged meanwhile.
  const std::vector<kv::Ref<Projectile>> shots = shotProjectiles;
  for (const auto& ref : shots)
    if (Projectile* shot = ref.get()) shot->Explode(at, true);
}

void Boss::Delete() { world().destroy(&game_object()); }

// Replays the owner's shot at once, since the owner waited out the preparation time before
// sending. An index outside this copy's list falls back to variant 0.
void Boss::Shoot_Other(int currentWeaponVariantIndex) {
  canShoot = true;
  if (weapons.empty()) return;
  selectedWeapon = currentWeaponVariantIndex >= 0 && currentWeaponVariantIndex < static_cast<int>(weapons.size())
                       ? currentWeaponVariantIndex
                       : 0;
  if (BossWeapon* weapon = weapons[static_cast<std::size_t>(selectedWeapon)].bossWeapon.get()) weapon->Shoot();
}

// Leaves shot_ alone, because Shoot_Other fires directly and starts no routine that would need
// cancelling.
void Boss::StopShoot_Other() {
  if (BossBehaviour* behaviour = bossBehaviour.get()) behaviour->StopShooting();
  canShoot = false;
  if (BossWeaponVariant* variant = SelectedVariant())
    if (BossWeapon* weapon = variant->bossWeapon.get()) weapon->Stop();
}
