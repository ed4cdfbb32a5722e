#pragma once

#include <climits>
#include <string>

#include <glm/vec2.hpp>

#include "engine/component.h"

namespace kv {

struct Rect;

// Clips the SpriteRenderers whose mask_interaction asks for it: "visible
// inside" ones draw only within the mask, "visible outside" ones only beyond
// it. The mask is a rectangle in the object's local plane (size and offset in
// canvas units, or the rect of a sprite when `sprite` is set), taken as its
// axis-aligned bounds in the arena plane. It affects renderers whose sorting
// layer lies in [min_sorting_layer, max_sorting_layer]. A renderer inside
// several masks is visible inside any of them. Masks themselves draw nothing.
class SpriteMask final : public Component {
 public:
  glm::vec2 size{100.0f, 100.0f};
  glm::vec2 offset{0.0f};
  // When set, the rect is this sprite's (its pixel size times units_per_pixel,
  // around its pivot) instead of `size`.
  std::string sprite;
  float units_per_pixel = 12.0f;
  int min_sorting_layer = INT_MIN;
  int max_sorting_layer = INT_MAX;

  bool affects_layer(int layer) const { return layer >= min_sorting_layer && layer <= max_sorting_layer; }
};

}  // namespace kv
