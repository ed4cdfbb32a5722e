#pragma once

#include <string>

#include "economy/MySelectable.h"
#include "engine/ref.h"

class ProgressionBar;
class SelectableList;
class SpaceshipManager;

// A ship of the selection: its look, its speed and size levels and what
// unlocks it. A ship once unlocked stays so.
class SpaceshipSelectable : public MySelectable {
 public:
  kv::Ref<kv::GameObject> spaceship;  // the preview
  int speed = 3;  // 0..8
  int size = 3;   // 0..8; higher is a smaller hit box
  kv::Ref<SpaceshipManager> spaceshipManager;
  bool unlockedByDefault = false;
  int unlockRequirement = 1;
  std::string unlockAchievement;
  kv::Ref<kv::GameObject> lockedLayer;
  std::string requirementMessage = "Not unlocked..";
  kv::Ref<SelectableList> selectableList;
  kv::Ref<ProgressionBar> speedBar;
  kv::Ref<ProgressionBar> sizeBar;

  void CheckRequirements() override;
  void Select();
  void Lock();
  void Unlock();

 protected:
  void on_enable() override;

 private:
  bool started_ = false;
};
