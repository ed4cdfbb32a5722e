#pragma once

#include "engine/ref.h"
#include "shop/ToggleManager.h"

class SelectableList;

// Puts the owned ships and weapons first in both selection lists.
class UnlockedOnlyToggle : public ToggleManager {
 public:
  kv::Ref<SelectableList> spaceshipsList, weaponsList;

  void Toggle() override;
};
