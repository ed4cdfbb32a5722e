/*
 * Keeps one packed 32-bit colour per pixel; single-pixel calls check contains() before index()
 * flips y, and no write here changes the version, so apply() must follow.
 */
#include "engine/pixel_texture.h"

#include <atomic>

namespace kv {

namespace {
std::atomic<std::uint64_t> next_texture_id{1};
}

// Sizes below 1 become 1, so the buffer is never empty.
PixelTexture::PixelTexture(int width, int height, Color fill_color)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), id_(next_texture_id++) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill_color.to_rgba32());
}

void PixelTexture::set_pixel(int x, int y, const Color& color) { set_pixel_rgba32(x, y, color.to_rgba32()); }

Color PixelTexture::get_pixel(int x, int y) const {
  return contains(x, y) ? Color::from_rgba32(pixels_[index(x, y)]) : Color::clear();
}

void PixelTexture::set_pixel_rgba32(int x, int y, std::uint32_t rgba) {
  // In a 4 x 3 texture, (1, 0) lands at (3 - 1 - 0) * 4 + 1 = 9.
  if (contains(x, y)) pixels_[index(x, y)] = rgba;
}

std::uint32_t PixelTexture::get_pixel_rgba32(int x, int y) const {
  return contains(x, y) ? pixels_[index(x, y)] : 0u;
}

void PixelTexture::fill(const Color& color) {
  const std::uint32_t v = color.to_rgba32();
  for (auto& p : pixels_) p = v;
}

}  // namespace kv
