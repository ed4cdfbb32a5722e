#pragma once

#include <cstdint>
#include <string>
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

// Remembers what a name and frame resolved to, so a drawable that shows the
// same sprite frame after frame looks it up by name only when the name, the
// frame or the source changes.
class SpriteLookup {
 public:
  const SpriteRect* find(const SpriteSource* source, const std::string& name, int frame) {
    if (source != source_ || frame != frame_ || name != name_ || (source != nullptr && source->version() != version_))
      resolve(source, name, frame);
    return rect_;
  }

 private:
  void resolve(const SpriteSource* source, const std::string& name, int frame) {
    source_ = source;
    version_ = source != nullptr ? source->version() : 0;
    name_ = name;
    frame_ = frame;
    rect_ = source != nullptr && !name.empty() ? source->find(name, frame) : nullptr;
  }

  const SpriteSource* source_ = nullptr;
  std::uint64_t version_ = 0;
  std::string name_;
  int frame_ = 0;
  const SpriteRect* rect_ = nullptr;
};

}  // namespace kv
