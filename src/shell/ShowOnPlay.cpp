/*
 * Activates the listed objects once, in awake(), skipping empty references.
 */
#include "shell/ShowOnPlay.h"

void ShowOnPlay::awake() {
  for (const kv::Ref<kv::GameObject>& ref : objectsToTurnOn)
    if (kv::GameObject* o = ref.get()) o->set_active(true);
}
