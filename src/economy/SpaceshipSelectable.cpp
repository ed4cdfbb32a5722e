/*
 * Handles a ship entry's stat bars, lock and selection. Selecting an unlocked ship records it in
 * its own list and the linked one, then hands it to SpaceshipManager; a locked one only shows its
 * requirement.
 */
#include "economy/SpaceshipSelectable.h"

#include "economy/ProgressionBar.h"
#include "economy/SelectableList.h"
#include "economy/SpaceshipManager.h"
#include "engine/game_object.h"
#include "core/Warning.h"
#include "players/Player.h"

void SpaceshipSelectable::on_enable() {
  if (ProgressionBar* bar = speedBar.get()) bar->SetProgression(speed);
  if (ProgressionBar* bar = sizeBar.get()) bar->SetProgression(size);
  // The bars are redrawn on every enable, but the lock setup and default selection run once.
  if (started_) return;
  started_ = true;
  if (!unlocked) {
    Lock();
    CheckRequirements();
  }
  // Ship 1 is the starting choice. It is unlocked first because Select refuses a locked entry.
  if (id == 1) {
    Unlock();
    Select();
  }
}

void SpaceshipSelectable::CheckRequirements() {
  if (unlockedByDefault || Reached(unlockAchievement, unlockRequirement)) Unlock();
}

void SpaceshipSelectable::Lock() { SetUnlocked(false, lockedLayer.get()); }
void SpaceshipSelectable::Unlock() { SetUnlocked(true, lockedLayer.get()); }

void SpaceshipSelectable::Select() {
  SpaceshipManager* manager = spaceshipManager.get();
  if (!unlocked) {
    const Player* ship = manager != nullptr ? manager->player.get() : nullptr;
    // With no manager or player to ask, the message faces Red's side.
    if (Warning* warning = Warning::Instance()) warning->ShowWarning(requirementMessage, ship == nullptr || ship->isRed);
    return;
  }
  if (SelectableList* list = selectableList.get()) {
    list->TurnOffSelections();
    list->selectedSpaceship = this;
    if (SelectableList* other = list->otherList.get()) {
      // Set before RefreshLocks, so the other list's entries are checked against the new ship.
      other->selectedSpaceship = this;
      other->RefreshLocks();
    }
  }
  if (manager != nullptr) manager->SelectSpaceship(*this);
  ShowSelection(true);
}
