#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/canvas.h"
#include "engine/drawable.h"

namespace kv {

// A text label in the front end's font. font_size is the font's size in
// canvas units (a line is a little taller, about 1.2 times). The text is laid out in a box of `size` around the pivot and
// aligned in it; with `wrap` lines break at the box width, otherwise a line
// runs past the box. An empty box (0, 0) aligns around the pivot point.
// The outline, when outline_width > 0, is drawn beneath in outline_color.
class Text : public Drawable {
 public:
  std::string text;
  float font_size = 48.0f;
  HAlign align_h = HAlign::Center;
  VAlign align_v = VAlign::Middle;
  glm::vec2 size{0.0f};
  glm::vec2 pivot{0.5f, 0.5f};
  bool wrap = false;
  float outline_width = 0.0f;  // canvas units
  Color outline_color = Color::black();
  bool raycast_target = false;

  void set_text(std::string value) { text = std::move(value); }

  void build(DrawBuilder& out, float alpha) const override;
  bool is_raycast_target() const override { return raycast_target; }
};

}  // namespace kv
