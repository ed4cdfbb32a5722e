#pragma once

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
class Image;
class Text;
}  // namespace kv

// Base of the versus weapons: one shot per button press once the cooldown
// has run out. The members override Shoot.
class Weapon_VS : public Weapon {
 public:
  kv::Ref<kv::GameObject> cooldown;
  kv::Ref<kv::Text> cooldownTimer;
  kv::Ref<kv::Image> cooldownBackground;
  kv::Ref<kv::Text> shootReady;

  virtual void Shoot(bool forced);

  bool CanShoot() const { return reloadCounter >= reloadTime; }
};
