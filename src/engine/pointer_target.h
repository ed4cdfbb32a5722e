#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/event.h"

namespace kv {

struct PointerEvent {
  int touch_id = 0;
  glm::vec2 position{0.0f};  // canvas units
};

// Touch events on an interface element that is not a button (the cells of
// the ship editor's grid). Its hit area is the raycast target on its object
// or below it. A touch that begins on it calls on_pointer_enter then
// on_pointer_down; a held touch sliding onto it calls on_pointer_enter,
// sliding off on_pointer_exit; lifting calls on_pointer_up on the element
// under the touch, then on_pointer_exit. Touches go to the topmost target,
// as for buttons; groups that are not interactable silence it.
class PointerTarget final : public Component {
 public:
  Event<const PointerEvent&> on_pointer_down;
  Event<const PointerEvent&> on_pointer_up;
  Event<const PointerEvent&> on_pointer_enter;
  Event<const PointerEvent&> on_pointer_exit;

  // Whether a touch is over it right now.
  bool is_hovered() const { return hovers_ > 0; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Input;
  int hovers_ = 0;
};

}  // namespace kv
