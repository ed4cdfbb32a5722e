#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

// The names of each player's list objects (the panels and the bot find them so).
inline constexpr const char* kRedShipList = "Red Ship List";
inline constexpr const char* kRedWeaponList = "Red Weapon List";
inline constexpr const char* kBlueShipList = "Blue Ship List";
inline constexpr const char* kBlueWeaponList = "Blue Weapon List";
inline constexpr const char* kBackgroundList = "Background List";

class MySelectable;
class SpaceshipSelectable;
class WeaponSelectable;

// The entries of one kind for one player (its children, in child order) and
// that player's current choices. The player's ship list and weapon list are
// each other's otherList, so a weapon bound to a ship follows the ship.
class SelectableList : public kv::Component {
 public:
  kv::Ref<SelectableList> otherList;
  bool sortByID = true;
  bool unlockedOnly = false;
  kv::Ref<SpaceshipSelectable> selectedSpaceship;
  kv::Ref<WeaponSelectable> selectedWeapon;

  void RefreshLocks();
  void TurnOffSelections();
  void ToggleUnlockedOnly(bool isEnabled);
  void SortByUnlocked();
  void SortByID();
  // The automatic unlocks of owning a whole set.
  static void CheckSpaceshipAll();
  static void CheckWeaponAll();
  static void CheckFootballBackground();

  // The entries in their current order.
  std::vector<MySelectable*> Entries() const;

 protected:
  void on_enable() override;

 private:
  void Arrange(const std::vector<MySelectable*>& order);
  bool started_ = false;
};
