/*
 * Supplies the shared parts of list entries: empty hooks to override, the selection marker, the
 * lock layer and the stored-key test.
 */
#include "economy/MySelectable.h"

#include "core/Prefs.h"
#include "engine/game_object.h"

void MySelectable::CheckRequirements() {}
void MySelectable::Created() {}

void MySelectable::awake() { Created(); }

void MySelectable::ShowSelection(bool shown) {
  if (kv::GameObject* marker = selection.get()) marker->set_active(shown);
}

bool MySelectable::Reached(const std::string& key, int requirement) {
  // An empty or missing key fails even when the requirement is 0.
  return !key.empty() && Prefs::HasKey(key) && Prefs::GetInt(key) >= requirement;
}

void MySelectable::SetUnlocked(bool isUnlocked, kv::GameObject* lockedLayer) {
  unlocked = isUnlocked;
  if (lockedLayer != nullptr) lockedLayer->set_active(!isUnlocked);
}
