#pragma once

#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>

namespace kv {

// Where a sprite lies in the atlas, as the drawing code needs it. UVs are
// normalised with (0, 0) at the atlas image's top-left corner.
struct SpriteRect {
  glm::vec2 uv_min{0.0f};
  glm::vec2 uv_max{0.0f};
  int width = 0;   // pixels
  int height = 0;  // pixels
  // Pivot in pixels from the sprite's top-left corner; the point that sits on
  // the object's position.
  glm::vec2 pivot{0.0f};
  // Nine-slice margins in pixels; all zero when the sprite declares none.
  int slice_left = 0, slice_right = 0, slice_top = 0, slice_bottom = 0;

  bool sliced() const { return slice_left + slice_right + slice_top + slice_bottom > 0; }
};

// Resolves sprite names for drawing. The renderer holds one; an adapter over
// the packed SpriteAtlas is the real one, tests use small fakes.
class SpriteSource {
 public:
  virtual ~SpriteSource() = default;
  // The sprite of this name, or frame `frame` of the named frame sequence
  // (frame 0 of a plain sprite is the sprite). Null when unknown.
  virtual const SpriteRect* find(std::string_view name, int frame = 0) const = 0;
  // Number of frames of a sequence (1 for a plain sprite, 0 when unknown).
  virtual int frame_count(std::string_view name) const = 0;
  // The atlas image, bytes R, G, B, A per pixel, rows from the top.
  virtual const std::uint8_t* atlas_pixels() const = 0;
  virtual int atlas_width() const = 0;
  virtual int atlas_height() const = 0;
  // Changes whenever the atlas or the rects change, so cached lookups refresh.
  virtual std::uint64_t version() const = 0;
};

}  // namespace kv
