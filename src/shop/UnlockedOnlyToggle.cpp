/*
 * Flips the switch first, then passes the new state to both selection lists.
 */
#include "shop/UnlockedOnlyToggle.h"

#include "economy/SelectableList.h"

void UnlockedOnlyToggle::Toggle() {
  ToggleManager::Toggle();
  for (const kv::Ref<SelectableList>& list : {spaceshipsList, weaponsList})
    if (SelectableList* l = list.get()) l->ToggleUnlockedOnly(isEnabled);
}
