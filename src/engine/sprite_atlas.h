#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/sprite_sheet.h"

namespace kv {

// Where one frame of a sprite lies in the packed atlas.
struct SpriteFrame {
  std::string name;  // the sprite it belongs to
  int index = 0;     // its place in the sprite's frame sequence
  // The frame's own pixels in the atlas, without padding or extrusion.
  int x = 0, y = 0, width = 0, height = 0;
  // Normalised, (0, 0) at the atlas's top-left corner; covers exactly the
  // rect above.
  glm::vec2 uv_min{0.0f}, uv_max{0.0f};
  // Pixels from the frame's top-left corner.
  glm::vec2 pivot{0.0f};
  int slice_left = 0, slice_right = 0, slice_top = 0, slice_bottom = 0;
};

// Every sprite of the game packed into one RGBA8 image. Each frame is
// surrounded by a copy of its own edge pixels (so nearest sampling just past
// an edge still reads the sprite) and then by at least one transparent pixel
// (so no neighbour ever shows through). Built once at start; immutable after.
class SpriteAtlas {
 public:
  // Gap of transparent pixels between the extruded frames and around the image.
  static constexpr int kPadding = 1;
  // Copied edge pixels around each frame.
  static constexpr int kExtrude = 1;
  static constexpr int kMaxSize = 8192;

  SpriteAtlas() = default;

  // Loads every *.sprite file under `folder` (subfolders included, in path
  // order); `palette NAME` resolves to `folder`/palettes/NAME.palette. Throws
  // SpriteError listing every broken file and every name defined twice.
  static SpriteAtlas load(const std::string& folder);
  // Packs already parsed sheets; throws SpriteError on a name used twice.
  static SpriteAtlas build(const std::vector<SpriteSheet>& sheets);

  // Frame `frame` of the named sprite; null when either is unknown.
  const SpriteFrame* find(std::string_view name, int frame = 0) const;
  // The sprite's frames in order; empty when unknown.
  std::span<const SpriteFrame> frames(std::string_view name) const;
  // Every frame of every sprite; a sprite's frames stand together, in order.
  std::span<const SpriteFrame> all_frames() const { return frames_; }
  // Position of a frame in all_frames(), or -1 when unknown.
  int slot(std::string_view name, int frame = 0) const;
  // Every sprite name, sorted.
  std::vector<std::string> names() const;
  std::size_t sprite_count() const { return sprites_.size(); }

  int width() const { return width_; }
  int height() const { return height_; }
  // Bytes R, G, B, A per pixel, rows from the top, straight alpha.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  Rgba8 pixel(int x, int y) const;

 private:
  struct Range {
    std::size_t first = 0, count = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<SpriteFrame> frames_;  // each sprite's frames together, in order
  std::unordered_map<std::string, Range, Hash, std::equal_to<>> sprites_;
};

}  // namespace kv
