/*
 * Encodes generated RGBA images in memory, decodes them with SDL_image and counts the bytes that
 * differ, so the encoder is judged by an independent reader.
 */
#include "png_writer.h"

#include <cstdint>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace kv {
namespace {

// A real PNG reader must get back every pixel, alpha included, also when the
// image data spans several stored deflate blocks.
TEST(PngWriter, SdlImageReadsBackEveryPixel) {
  // At 300 x 250 the rows with their filter bytes take 250 * 1201 = 300250 bytes, which need five
  // stored blocks.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{300, 250}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    // Values wrap at 256 and vary by channel and by pixel, so swapped channels or shifted pixels
    // show up.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 4 * 11);
    auto png = encode_png(rgba.data(), w, h);
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 fixes the byte order in memory on every platform.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, w);
    ASSERT_EQ(surface->h, h);
    int mismatches = 0;
    for (int y = 0; y < h; ++y) {
      // Rows are located by pitch, which may exceed w * 4.
      const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < w * 4; ++x) mismatches += row[x] != rgba[static_cast<std::size_t>(y * w * 4 + x)];
    }
    SDL_FreeSurface(surface);
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace kv
