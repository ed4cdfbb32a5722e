#pragma once

class WeaponSelectable;

// Implemented by the online versus mode: a weapon chosen on either device
// goes to the mode, which tells the other device and applies it on both.
// The weapon entries ask the current mode for it.
class VersusWeaponChoice {
 public:
  virtual ~VersusWeaponChoice() = default;
  virtual void Red_SelectWeapon(WeaponSelectable& entry, bool isLeft) = 0;
  virtual void Blue_SelectWeapon(WeaponSelectable& entry, bool isLeft) = 0;
};
