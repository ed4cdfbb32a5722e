/*
 * Steps through two volleys and a shield, one step per completed reload. update asks the reload
 * clock, and Attack carries out the current attackPhase and moves it on. The phase lives in the
 * weapon, so the cycle continues from the step it had reached.
 */
#include "weapons/Weapon_BarrierMaker.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "core/SoundPlayer.h"
#include "weapons/Barrier.h"
#include "weapons/PlayerShot.h"
#include "weapons/WeaponManager.h"

void Weapon_BarrierMaker::update() {
  if (ReloadCompleted()) Attack();
}

void Weapon_BarrierMaker::Attack() {
  switch (attackPhase) {
    case AttackPhase::Front:
      for (float x : frontOffsets) SpawnPlayerShot(*this, {ProjectileMovement::Forward, x});
      attackPhase = AttackPhase::Side;
      break;
    case AttackPhase::Side:
      for (float x : sideOffsets) SpawnPlayerShot(*this, {ProjectileMovement::Central, x});
      attackPhase = AttackPhase::Barrier;
      break;
    case AttackPhase::Barrier:
      RaiseBarrier();
      attackPhase = AttackPhase::Front;
      break;
  }
}

void Weapon_BarrierMaker::RaiseBarrier() {
  WeaponManager* manager = weaponManager.get();
  if (SoundPlayer* sound = SoundPlayer::In(world())) sound->PlaySound("sfx_barrier");
  const glm::vec3 nose = manager->SpawnPosition();
  const bool isRed = manager->projectileOwner != ProjectileOwner::PlayerBlue;
  kv::GameObject* shield = world().instantiate(shieldTemplate, manager->projectileParent.get());
  if (shield == nullptr) return;
  // Any owner but PlayerBlue has the middle at higher y. A nose at y = -400 puts the shield at
  // -370, a blue one at 400 puts it at 370.
  shield->transform().set_position(nose + glm::vec3(0.0f, isRed ? barrierDistance : -barrierDistance, 0.0f));
  shield->set_tag(manager->projectileTag);
  if (Barrier* barrier = shield->get_component<Barrier>()) barrier->SetColors(manager->projectileColor);
}
