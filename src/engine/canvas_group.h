#pragma once

#include "engine/component.h"

namespace kv {

class GameObject;

// Groups a subtree of the interface. `alpha` multiplies the drawing of every
// drawable on this object and below (nested groups multiply). When not
// interactable, no Button or InputField below reacts; when not
// blocks_raycasts, touches pass through everything below as if it were not
// there. A disabled CanvasGroup has no effect at all.
class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};

// False when an enabled CanvasGroup on the object or above it is not interactable.
bool groups_allow_interaction(const GameObject& object);

}  // namespace kv
