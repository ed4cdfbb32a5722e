#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/color.h"

namespace kv {

// A width x height RGBA texture written pixel by pixel (the ship editor's
// grid). Pixel (0, 0) is the bottom-left corner, y up, like the canvas.
// Writes change only the CPU copy; apply() marks it for upload, and the
// renderer uploads it before the next draw that uses it. Shared by pointer
// between the code that paints it and the Images or SpriteRenderers that
// show it; always drawn with nearest sampling.
class PixelTexture {
 public:
  PixelTexture(int width, int height, Color fill_color = Color::clear());
  static std::shared_ptr<PixelTexture> create(int width, int height, Color fill_color = Color::clear()) {
    return std::make_shared<PixelTexture>(width, height, fill_color);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Writes outside the texture are ignored; reads outside give Color::clear().
  void set_pixel(int x, int y, const Color& color);
  Color get_pixel(int x, int y) const;
  void set_pixel_rgba32(int x, int y, std::uint32_t rgba);
  std::uint32_t get_pixel_rgba32(int x, int y) const;
  void fill(const Color& color);

  // Makes the writes so far visible in the next drawn frame.
  void apply() { ++version_; }
  // Bumped by apply(); the renderer re-uploads when it differs from its copy.
  std::uint64_t version() const { return version_; }
  // Unique for the life of the process; keys the renderer's texture cache.
  std::uint64_t id() const { return id_; }

  // Rows from the top (as uploaded), bytes R, G, B, A; row 0 is y = height-1.
  const std::vector<std::uint32_t>& pixels_top_down() const { return pixels_; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t version_ = 1;
  std::uint64_t id_;
};

}  // namespace kv
