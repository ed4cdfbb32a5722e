#pragma once

#include <string>

#include "economy/MySelectable.h"
#include "engine/ref.h"

class ProgressionBar;
class SelectableList;
class WeaponManager;

// A weapon of the selection: what unlocks it (a stored key, or flying one
// particular ship) and how a tap hands it to the player's weapon manager.
class WeaponSelectable : public MySelectable {
 public:
  kv::Ref<kv::GameObject> weapon;  // the icon; in versus copied into the hand's slot
  int speed = 0;                   // the rating the speed bar shows
  kv::Ref<ProgressionBar> speedBar;
  kv::Ref<WeaponManager> weaponManager;
  bool unlockedBySpaceship = false;
  int spaceshipID = 0;
  int unlockRequirement = 1;
  std::string unlockAchievement;
  kv::Ref<kv::GameObject> lockedLayer;
  std::string requirementMessage = "Not unlocked..";
  kv::Ref<SelectableList> selectableList;
  bool isLeft = false;

  void CheckRequirements() override;
  void Select();
  void Lock();
  void Unlock();

 protected:
  void start() override;
};
