#pragma once

#include "engine/color.h"
#include "engine/component.h"
#include "engine/sprite_source.h"

namespace kv {

class DrawBuilder;

// Base of everything the renderer draws (sprites, images, texts, particles).
// Drawing order: sorting_layer, then order_in_layer, then hierarchy order
// (depth-first, children in order, roots in creation order), so a later
// sibling draws on top of an earlier one, as on an interface canvas.
// A drawable draws while it is enabled and its object is active.
class Drawable : public Component {
 public:
  Color color = Color::white();
  int sorting_layer = 0;
  int order_in_layer = 0;

  // Set by a Button's colour tint; multiplies color. Game code leaves it alone.
  Color tint = Color::white();

  // Adds this drawable's quads; `alpha` is the product of the enclosing
  // CanvasGroups. Called by the draw list only.
  virtual void build(DrawBuilder& out, float alpha) const = 0;
  // Interface elements (Image, Text) take part in touch hit-testing.
  virtual bool is_raycast_target() const { return false; }

 protected:
  Color final_color(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
  }
};

}  // namespace kv
