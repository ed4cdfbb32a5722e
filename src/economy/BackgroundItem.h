#pragma once

#include <string>

#include "economy/MySelectable.h"
#include "engine/ref.h"

// A background of the menu's list: owned by a stored key reaching a value,
// or by default.
class BackgroundItem : public MySelectable {
 public:
  std::string itemName;
  std::string itemPref;
  int itemPrefAmount = 1;
  bool unlockedByDefault = false;
  std::string requirement = "Not unlocked..";
  kv::Ref<kv::GameObject> backgroundList;
  kv::Ref<kv::GameObject> lockObject;
  kv::Ref<kv::GameObject> unlockObject;

  void Open();
  void CheckRequirements() override;
  void Lock();
  void Unlock();

 protected:
  void on_enable() override;
};
