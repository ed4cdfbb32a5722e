/*
 * Flips the switch and shows or hides its tick to match.
 */
#include "shop/ToggleManager.h"

void ToggleManager::Toggle() {
  isEnabled = !isEnabled;
  if (kv::GameObject* tick = tickObject.get()) tick->set_active(isEnabled);
}
