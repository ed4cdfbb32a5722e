#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}
class WeaponManager;

enum class WeaponType : std::int32_t { Continuous = 0, Special = 1 };

// Base of every player and versus weapon.
class Weapon : public kv::Component {
 public:
  int id = 0;
  WeaponType weaponType = WeaponType::Continuous;
  // Counts up towards reloadTime; a weapon is ready once it has reached it, so 0 means a full
  // wait.
  float reloadCounter = 0.0f;
  int speed = 0;
  float reloadTime = 1.0f;
  bool isActivated = false;
  // Filled in by WeaponManager::start, so it is null before that.
  kv::Ref<WeaponManager> weaponManager;
  std::string projectileTemplate;  // object template name
  int upgradeLevel = 0;

  virtual void Activate();
  virtual void Stop();
  virtual void Upgrade();
  // A collectable of the weapon (a disc) was picked up by the ship.
  virtual void Collect(kv::Component* collectable);
  virtual void ResetWeapon();
  virtual void PlayerExploded();

 protected:
  // The family's common reload loop: while activated and managed, counts the
  // frame time and reports once when the reload completes, starting anew.
  bool ReloadCompleted();
  // The same for the weapons that charge: the glow at the nose takes the
  // scale of the charge (seconds) times `glowScale` as it grows.
  bool ChargeCompleted(kv::GameObject* glow, float glowScale);
  static void SetChargeGlow(kv::GameObject* glow, float charge, float glowScale);
};
