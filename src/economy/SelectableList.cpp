/*
 * Keeps a list's entries unlocked and ordered by rearranging the child objects themselves. The
 * first enable grants the set unlocks and then refreshes the locks; later refreshes come from
 * RefreshLocks or ToggleUnlockedOnly. Sorting works on a copy of the entries, which Arrange then
 * writes back as sibling order.
 */
#include "economy/SelectableList.h"

#include <algorithm>
#include <initializer_list>

#include "economy/MySelectable.h"
#include "engine/game_object.h"
#include "core/Prefs.h"

std::vector<MySelectable*> SelectableList::Entries() const {
  std::vector<MySelectable*> entries;
  for (kv::GameObject* child : game_object().children())
    if (auto* entry = child->get_component<MySelectable>(); entry != nullptr && !child->is_destroying())
      entries.push_back(entry);
  return entries;
}

void SelectableList::on_enable() {
  if (started_) return;
  started_ = true;
  // The three grants write their keys before RefreshLocks, so entries that depend on those keys
  // unlock in the same pass.
  CheckFootballBackground();
  CheckSpaceshipAll();
  CheckWeaponAll();
  RefreshLocks();
}

void SelectableList::RefreshLocks() {
  // Locks are checked before sorting because SortByUnlocked reads the `unlocked` flag set here.
  for (MySelectable* entry : Entries()) entry->CheckRequirements();
  if (unlockedOnly) SortByUnlocked();
  else if (sortByID) SortByID();
}

void SelectableList::TurnOffSelections() {
  for (MySelectable* entry : Entries()) entry->ShowSelection(false);
}

void SelectableList::ToggleUnlockedOnly(bool isEnabled) {
  unlockedOnly = isEnabled;
  RefreshLocks();
}

void SelectableList::Arrange(const std::vector<MySelectable*>& order) {
  // Sending each entry to the end in turn leaves them in the given order, after any children that
  // are not entries.
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->game_object().set_as_last_sibling();
}

void SelectableList::SortByUnlocked() {
  std::vector<MySelectable*> entries = Entries();
  // Locked entries are moved behind the unlocked ones, not hidden, and each group keeps its
  // current order.
  std::stable_partition(entries.begin(), entries.end(), [](const MySelectable* e) { return e->unlocked; });
  Arrange(entries);
}

void SelectableList::SortByID() {
  std::vector<MySelectable*> entries = Entries();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MySelectable* a, const MySelectable* b) { return a->order < b->order; });
  Arrange(entries);
}

namespace {

bool AllExist(std::initializer_list<const char*> keys) {
  return std::all_of(keys.begin(), keys.end(), [](const char* key) { return Prefs::HasKey(key); });
}

}  // namespace

void SelectableList::CheckFootballBackground() {
  // The two counts are added, so one boss fight and two versus games are enough.
  if (!Prefs::HasKey("background_football") && Prefs::GetInt("online_bossFight") + Prefs::GetInt("online_versus") > 2)
    Prefs::SetInt("background_football", 1);
}

void SelectableList::CheckSpaceshipAll() {
  // Every condition must hold at the same moment, but the stored unlock stays if the ticket count
  // later falls below 200.
  if (Prefs::GetInt("four_SpecialShip") >= 1 && Prefs::GetInt("VIP") >= 5 && Prefs::GetInt("dailyBoss_Wins") >= 1 &&
      AllExist({"Spaceship_12", "Spaceship_13", "Spaceship_14", "Spaceship_15", "Spaceship_17", "Spaceship_18"}) &&
      Prefs::GetInt("tickets") >= 200)
    Prefs::SetInt("Spaceship_All", 1);
}

void SelectableList::CheckWeaponAll() {
  if (Prefs::GetInt("VIP") >= 5 && AllExist({"Weapon_3", "Weapon_4", "Weapon_5", "Weapon_6", "Weapon_8", "Spaceship_13"}))
    Prefs::SetInt("Weapon_All", 1);
}
