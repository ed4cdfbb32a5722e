/*
 * Switches on each wired decoration and skips the empty references.
 */
#include "backend/GameEvent_DoubleTicketsOnline.h"

void GameEvent_DoubleTicketsOnline::ShowEvent() {
  for (const auto& decoration : eventObject)
    if (kv::GameObject* o = decoration.get()) o->set_active(true);
}
