#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/drawable.h"
#include "engine/pixel_texture.h"

namespace kv {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// A sprite from the atlas (or a PixelTexture) drawn in the arena plane at the
// object's transform. Its size is the sprite's pixel size times
// units_per_pixel (12 canvas units per pixel by default, like the ships),
// unless `size` is set. The sprite's pivot sits on the object's position.
class SpriteRenderer : public Drawable {
 public:
  // Name of a sprite or of a frame sequence; `frame` picks the sequence frame.
  std::string sprite;
  int frame = 0;
  // Drawn instead of the atlas sprite when set (pivot at its centre).
  std::shared_ptr<PixelTexture> texture;

  float units_per_pixel = 12.0f;
  // Canvas units; (0, 0) takes the size from the sprite and units_per_pixel.
  glm::vec2 size{0.0f};
  bool flip_x = false;
  bool flip_y = false;
  MaskInteraction mask_interaction = MaskInteraction::None;

  void set_sprite(std::string name, int frame_index = 0) {
    sprite = std::move(name);
    frame = frame_index;
  }

  void build(DrawBuilder& out, float alpha) const override;

 private:
  mutable SpriteLookup lookup_;
};

}  // namespace kv
