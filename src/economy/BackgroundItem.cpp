/*
 * Keeps a menu background's lock state and passes a chosen, unlocked one to BackgroundManager. The
 * stored key is read again on each enable, so the entry can lock as well as unlock.
 */
#include "economy/BackgroundItem.h"

#include "economy/BackgroundManager.h"
#include "engine/game_object.h"
#include "core/Warning.h"

void BackgroundItem::on_enable() { CheckRequirements(); }

void BackgroundItem::CheckRequirements() {
  if (Reached(itemPref, itemPrefAmount) || unlockedByDefault) Unlock();
  else Lock();
}

void BackgroundItem::Lock() {
  unlocked = false;
  if (kv::GameObject* o = lockObject.get()) o->set_active(true);
  if (kv::GameObject* o = unlockObject.get()) o->set_active(false);
}

void BackgroundItem::Unlock() {
  unlocked = true;
  if (kv::GameObject* o = lockObject.get()) o->set_active(false);
  if (kv::GameObject* o = unlockObject.get()) o->set_active(true);
}

void BackgroundItem::Open() {
  if (!unlocked) {
    if (Warning* warning = Warning::Instance()) warning->ShowWarning(requirement, true);
    return;
  }
  // The markers of all entries are cleared before this one is lit, because the manager's selection
  // only switches markers on.
  if (kv::GameObject* list = backgroundList.get())
    for (kv::GameObject* child : list->children())
      if (auto* entry = child->get_component<MySelectable>()) entry->ShowSelection(false);
  ShowSelection(true);
  if (BackgroundManager* manager = BackgroundManager::Instance()) manager->Select(*this);
}
