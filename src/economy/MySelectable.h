#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}

// Base of every entry of a selection list (ships, weapons, backgrounds).
class MySelectable : public kv::Component {
 public:
  int id = 0;
  int order = 0;  // sort key of the list
  kv::Ref<kv::GameObject> selection;  // the highlight of the chosen entry
  bool unlocked = false;

  // NOTE: slot order: CheckRequirements first, then the operation run at
  // creation.
  virtual void CheckRequirements();
  virtual void Created();

  void ShowSelection(bool shown);

  // The unlock rule of every entry: the stored key exists and its value has
  // reached the requirement.
  static bool Reached(const std::string& key, int requirement);
  // `unlocked` and the layer that shows a lock (hidden once unlocked).
  void SetUnlocked(bool isUnlocked, kv::GameObject* lockedLayer);

 protected:
  void awake() override;
};
