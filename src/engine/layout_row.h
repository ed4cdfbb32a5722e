#pragma once

#include <glm/vec2.hpp>

#include "engine/canvas.h"
#include "engine/component.h"

namespace kv {

enum class LayoutDirection { Horizontal, Vertical };

// Arranges the active children of its object in a row (left to right) or a
// column (top to bottom), each child's size taken from its Image, else its
// Text box, else its own LayoutRow, else zero. The whole run is aligned
// within `size` minus the padding by align_h and align_v, and each child
// follows the same alignment across the row (align_v in a row, align_h in a
// column). Applied by the renderer before each draw and by apply();
// only the children's local x and y change.
class LayoutRow final : public Component {
 public:
  LayoutDirection direction = LayoutDirection::Horizontal;
  glm::vec2 size{0.0f};  // the row's own rect, around its origin
  float spacing = 0.0f;
  float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
  HAlign align_h = HAlign::Center;
  VAlign align_v = VAlign::Middle;

  void apply();
  // Size of the laid-out children plus padding (what a parent row uses).
  glm::vec2 content_size() const;
};

}  // namespace kv
