#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace kv {

// One mistake in a sprite or palette file: where it is and what was expected.
struct SpriteIssue {
  std::string file;
  int line = 0;  // 1-based; 0 when the issue concerns the file as a whole
  std::string message;

  // "file:line: message", the form editors jump to.
  std::string describe() const;
};

// Thrown by the sprite loaders. Carries every issue found, one per line of
// what(), so an artist sees all broken files at once.
class SpriteError : public std::runtime_error {
 public:
  explicit SpriteError(std::vector<SpriteIssue> issues);
  const std::vector<SpriteIssue>& issues() const { return issues_; }

 private:
  std::vector<SpriteIssue> issues_;
};

// Straight (not premultiplied) 8-bit RGBA.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// One frame of a sprite as decoded pixels, rows from the top.
struct SpriteImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;  // width * height

  const Rgba8& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A named sprite: one frame, or an ordered sequence of equally sized frames.
struct SpriteDef {
  std::string name;
  std::string file;
  int line = 0;  // where its `sprite` line stands
  // Pixels from the grid's top-left corner; the point placed on the object.
  glm::vec2 pivot{0.0f};
  // Nine-slice margins in pixels, all zero when the sprite declares none.
  int slice_left = 0, slice_right = 0, slice_top = 0, slice_bottom = 0;
  std::vector<SpriteImage> frames;

  int width() const { return frames.empty() ? 0 : frames.front().width; }
  int height() const { return frames.empty() ? 0 : frames.front().height; }
};

// A shared palette file found by name: its path for messages and its text.
struct PaletteText {
  std::string file;
  std::string text;
};

// Resolves `palette NAME` lines; nullopt when there is no such palette.
using PaletteLookup = std::function<std::optional<PaletteText>(std::string_view name)>;

// The sprites of one .sprite file. The text format is described in
// data/sprites/README.md; parse() checks all of it and throws SpriteError
// naming the file, the line and what was expected.
class SpriteSheet {
 public:
  // Larger grids are refused: sprites are small pixel art, and the limit
  // keeps a malformed file from asking for huge images.
  static constexpr int kMaxSide = 256;
  static constexpr int kMaxFrames = 64;

  static SpriteSheet parse(std::string_view text, std::string file, const PaletteLookup& palettes = {});
  // Reads and parses one file.
  static SpriteSheet load(const std::string& path, const PaletteLookup& palettes);

  const std::string& file() const { return file_; }
  const std::vector<SpriteDef>& sprites() const { return sprites_; }
  std::vector<SpriteDef>& sprites() { return sprites_; }
  const SpriteDef* find(std::string_view name) const;

 private:
  std::string file_;
  std::vector<SpriteDef> sprites_;
};

// Palette lookup over the files `dir`/NAME.palette, reading each at most once.
PaletteLookup palette_folder(std::string dir);

}  // namespace kv
