#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/color.h"
#include "engine/ref.h"
#include "weapons/ProjectileTypes.h"
#include "weapons/Weapon.h"
#include "weapons/Weapon_VS.h"

namespace kv {
class GameObject;
class Image;
class Text;
}  // namespace kv
class ArmedShip;
class OnlineShip;

// One per ship: owns the weapons the ship could use, knows the selected
// ones, and switches firing on and off for the mode and the ship's hits.
class WeaponManager : public kv::Component {
 public:
  kv::Ref<ArmedShip> player;
  OnlineShip* playerOnline = nullptr;  // set by the online ship, which outlives it
  kv::Ref<kv::GameObject> playerOnlineObject;  // that ship's object
  bool isOnline = false;
  bool canShoot = false;
  bool isVersus = false;
  std::vector<kv::Ref<Weapon>> weapons;
  std::vector<kv::Ref<Weapon_VS>> weapons_versus_L;
  std::vector<kv::Ref<Weapon_VS>> weapons_versus_R;
  kv::Ref<Weapon> selectedWeapon;
  kv::Ref<Weapon_VS> selectedVSWeapon_L;
  kv::Ref<Weapon_VS> selectedVSWeapon_R;
  std::string projectileTag;
  ProjectileOwner projectileOwner = ProjectileOwner::PlayerRed;
  kv::Ref<kv::GameObject> projectileParent;
  kv::Ref<kv::GameObject> projectileSpawnPosition;
  kv::Color projectileColor = kv::Color::white();
  kv::Ref<kv::GameObject> versusIconLeft;
  kv::Ref<kv::GameObject> versusIconRight;
  kv::Ref<kv::GameObject> vs_weapons_L;
  kv::Ref<kv::GameObject> vs_weapons_R;

  void SetGlobalCooldownModification();
  // The weapon choice entries hand over their id (and, in versus, the icon
  // object they show).
  void SelectWeapon(int selectedWeaponId);
  void SelectWeapon_VS(int selectedWeaponId, bool isLeft, kv::GameObject* weaponIcon);
  void SetWeapon(Weapon_VS* weapon, bool isLeft, kv::GameObject* weaponIcon);
  void SetIcon(kv::GameObject* parent, kv::GameObject* icon);
  void AllowShoot();
  void StopShoot();
  void ResetWeapon();
  void Upgrade();
  void ShootVS(bool isLeft);
  void ShootVS_Other(bool isLeft);
  void SetVSCooldowns(bool isLeft, kv::GameObject* cd, kv::Text* cd_T, kv::Image* cd_I, kv::Text* cd_R);

  // The ship whose shots these are: the origin of every shot.
  kv::GameObject* ShipObject() const;
  // Where this ship's shots appear: the spawn point's world position (the
  // manager's own without one).
  glm::vec3 SpawnPosition() const;

  // Online ships send a press that fired to the other device.
  std::function<void(bool isLeft)> sendShootVS;

 protected:
  void start() override;
};
