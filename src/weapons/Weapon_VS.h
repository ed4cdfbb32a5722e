#pragma once

#include <string>

#include "engine/ref.h"
#include "weapons/Weapon.h"

namespace kv {
class GameObject;
class Image;
class Text;
}  // namespace kv

// Base of the versus weapons: one shot per button press once the cooldown
// has run out; the hand's button shows what is left of it. The members
// override Shoot.
class Weapon_VS : public Weapon {
 public:
  kv::Ref<kv::GameObject> cooldown;
  kv::Ref<kv::Text> cooldownTimer;
  kv::Ref<kv::Image> cooldownBackground;
  kv::Ref<kv::Text> shootReady;

  static constexpr const char* kShootReady = "Shoot!";

  virtual void Shoot(bool forced);

  bool CanShoot() const { return reloadCounter >= reloadTime; }

  // A value cut towards zero to one decimal, in its shortest form: 0.63
  // shows "0.6", 2.0 shows "2".
  static std::string OneDecimalText(float value);

 protected:
  // The cooldown clock: runs while activated and updates the display.
  void update() override;
  void SetCooldown(float timeLeft, bool done);
  static float GetOneDecimal(float value);
  void ReadyToShoot();
  // Fires when the cooldown allows it (or when forced): restarts the clock.
  // False when nothing was fired.
  bool TakeShot(bool forced);
};
