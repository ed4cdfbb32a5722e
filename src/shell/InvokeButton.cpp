/*
 * Forwards a call to the button's click if the checked object allows it; a refused call stays
 * silent unless `showWarning` is set.
 */
#include "shell/InvokeButton.h"

#include "core/Warning.h"

void InvokeButton::Invoke() {
  const kv::GameObject* checked = checkedObject.get();
  if (!checkedObject || (checked != nullptr && checked->active_in_hierarchy())) {
    if (kv::Button* b = button.get()) b->click();
    return;
  }
  if (!showWarning) return;
  if (Warning* banner = Warning::Instance()) banner->ShowWarning_Buttons(warning);
}
