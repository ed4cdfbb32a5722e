#include "engine/canvas_group.h"

#include "engine/game_object.h"

namespace kv {

bool groups_allow_interaction(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent())
    for (const auto& c : o->components())
      if (const auto* g = c->as<CanvasGroup>(); g != nullptr && g->enabled() && !g->interactable)
        return false;
  return true;
}

}  // namespace kv
