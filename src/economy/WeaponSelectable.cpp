/*
 * Settles whether a weapon entry is locked and routes a tap on it. On start the requirements are
 * checked, and entry 1 is then unlocked and, outside online versus, selected. Select tries its
 * routes in order: a mode that allows locked weapons, the warning for a locked entry, the online
 * mode, and last the local weapon manager. The selection list, if set, records the chosen entry
 * and supplies the ship that a bound weapon depends on.
 */
#include "economy/WeaponSelectable.h"

#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "economy/ProgressionBar.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipSelectable.h"
#include "economy/VersusWeaponChoice.h"
#include "engine/game_object.h"
#include "core/Warning.h"
#include "weapons/WeaponManager.h"

namespace {

VersusWeaponChoice* OnlineVersus() { return dynamic_cast<VersusWeaponChoice*>(GameModeManager::Current()); }

bool LockedWeaponsAllowed() {
  const GameMode* mode = GameModeManager::Current();
  return mode != nullptr && mode->AllowsLockedWeapons();
}

// An entry without a manager counts as red, both for the warning and for the side told to the
// online mode.
bool IsRed(const WeaponManager* manager) {
  return manager == nullptr || manager->projectileOwner == ProjectileOwner::PlayerRed;
}

}  // namespace

void WeaponSelectable::start() {
  if (ProgressionBar* bar = speedBar.get()) bar->SetProgression(speed);
  if (!unlocked) {
    Lock();
    CheckRequirements();
  }
  if (id == 1) {
    Unlock();
    // NOTE: online versus chooses nothing by itself; the mode waits for a tap.
    if (OnlineVersus() == nullptr) Select();
  }
}

void WeaponSelectable::CheckRequirements() {
  // Without a ship binding this check can unlock but not lock: an unmet requirement leaves the
  // state as it was.
  if (!unlockedBySpaceship) {
    if (Reached(unlockAchievement, unlockRequirement)) Unlock();
    return;
  }
  SelectableList* list = selectableList.get();
  const SpaceshipSelectable* ship = list != nullptr ? list->selectedSpaceship.get() : nullptr;
  if (ship != nullptr && ship->id == spaceshipID) {
    Unlock();
    return;
  }
  // A weapon bound to a ship is lost again with another ship.
  if (list != nullptr && list->selectedWeapon.get() == this)
    for (MySelectable* entry : list->Entries())
      if (auto* fallback = dynamic_cast<WeaponSelectable*>(entry); fallback != nullptr && fallback->id == 1) {
        // Unlocked first, since Select on a locked entry shows the warning instead of choosing it,
        // unless the mode allows locked weapons.
        fallback->Unlock();
        fallback->Select();
      }
  Lock();
}

void WeaponSelectable::Lock() { SetUnlocked(false, lockedLayer.get()); }
void WeaponSelectable::Unlock() { SetUnlocked(true, lockedLayer.get()); }

void WeaponSelectable::Select() {
  WeaponManager* manager = weaponManager.get();
  SelectableList* list = selectableList.get();
  auto choose = [&] {
    if (list == nullptr) return;
    list->TurnOffSelections();
    list->selectedWeapon = this;
  };
  if (LockedWeaponsAllowed()) {
    // The brick breaker lets any weapon be tried, locked or not.
    choose();
    ShowSelection(true);
    if (manager != nullptr) manager->SelectWeapon(id);
    return;
  }
  if (!unlocked) {
    if (Warning* warning = Warning::Instance()) warning->ShowWarning(requirementMessage, IsRed(manager));
    return;
  }
  choose();
  ShowSelection(true);
  // The online mode applies the choice on both devices, so the local manager is not called here as
  // well.
  if (VersusWeaponChoice* online = OnlineVersus()) {
    if (IsRed(manager)) online->Red_SelectWeapon(*this, isLeft);
    else online->Blue_SelectWeapon(*this, isLeft);
    return;
  }
  if (manager == nullptr) return;
  if (manager->isVersus) manager->SelectWeapon_VS(id, isLeft, weapon.get());
  else manager->SelectWeapon(id);
}
