// korvane-atlas-dump: packs data/sprites the way the game does and writes the
// result as a PNG, either the atlas itself or a preview sheet that shows every
// sprite and its frames scaled up on the game's dark field.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/sprite_atlas.h"
#include "png_writer.h"

namespace {

// Pixels are stored as R, G, B, A bytes with straight alpha, row by row from the top and without
// padding, so rgba.data() can go directly to kv::write_png.
struct Canvas {
  int width, height;
  std::vector<std::uint8_t> rgba;

  Canvas(int w, int h, kv::Rgba8 fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = fill.r;
      rgba[i + 1] = fill.g;
      rgba[i + 2] = fill.b;
      rgba[i + 3] = fill.a;
    }
  }

  // Straight-alpha "over" blending, the way the game draws sprites.
  void blend(int x, int y, kv::Rgba8 c) {
    // Pixels outside the canvas are dropped, so callers need not clip. Fully transparent ones
    // leave the background untouched.
    if (x < 0 || y < 0 || x >= width || y >= height || c.a == 0) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    int a = c.a, inv = 255 - a;
    // Coverage of both layers: alpha 128 over an opaque pixel gives 128 + 255 * 127 / 255 = 255,
    // while over an empty pixel it stays 128.
    int out_a = a + p[3] * inv / 255;
    for (int k = 0; k < 3; ++k) {
      // Indexing from r needs r, g and b to be consecutive bytes in Rgba8.
      int src = (&c.r)[k];
      p[k] = static_cast<std::uint8_t>(out_a == 0 ? 0 : (src * a + p[k] * p[3] * inv / 255) / out_a);
    }
    // Alpha is stored last because the colour loop still reads the old p[3].
    p[3] = static_cast<std::uint8_t>(out_a);
  }
};

// Empty text or "none" gives transparent black; nullopt makes main stop with exit code 2.
// "#ff8000" becomes 255, 128, 0 with alpha left at 255, and two more digits replace that alpha.
std::optional<kv::Rgba8> parse_background(const std::string& text) {
  if (text.empty() || text == "none") return kv::Rgba8{0, 0, 0, 0};
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned byte = 0;
    if (std::sscanf(text.c_str() + 1 + i, "%2x", &byte) != 1) return std::nullopt;
    v[i / 2] = byte;
  }
  return kv::Rgba8{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
                   static_cast<std::uint8_t>(v[3])};
}

// Every sprite on its own line of the sheet, its frames side by side.
Canvas preview(const kv::SpriteAtlas& atlas, int scale, kv::Rgba8 background, int max_width,
               const std::vector<std::string>& only) {
  const int gap = 3;
  struct Place {
    // Read again in the drawing loop, after the layout loop has ended, so the frames pointed at
    // must outlive the layout loop.
    const kv::SpriteFrame* frame;
    int x, y;
  };
  std::vector<Place> places;
  int x = gap, y = gap, line = 0, width = 2 * gap;
  for (const auto& name : atlas.names()) {
    // An empty list selects every sprite; otherwise one matching prefix is enough.
    bool wanted = only.empty() || std::any_of(only.begin(), only.end(), [&](const std::string& prefix) {
                    return name.compare(0, prefix.size(), prefix) == 0;
                  });
    if (!wanted) continue;
    auto frames = atlas.frames(name);
    int run = 0;
    for (const auto& f : frames) run += f.width + gap;
    // Sprites flow like words: a run of frames that would pass max_width moves whole to the next
    // line. A run already at the left edge stays there, so one wide sprite can make the sheet
    // wider than max_width. Two 16-pixel frames make a run of 38 and, starting at 3, end at 41.
    if (x > gap && x + run > max_width) {
      x = gap;
      y += line + gap * 2;
      line = 0;
    }
    for (const auto& f : frames) {
      places.push_back({&f, x, y});
      x += f.width + gap;
      line = std::max(line, f.height);
    }
    // Taken before the extra space between sprites is added, so the right margin is a single gap.
    width = std::max(width, x);
    x += gap * 2;
  }
  // The canvas size is known only now, which is why positions are collected first and drawn
  // afterwards. With no matching sprite the sheet is still 6 by 6 sprite pixels, times scale.
  int height = y + line + gap;
  Canvas out(width * scale, height * scale, background);
  for (const auto& p : places) {
    for (int py = 0; py < p.frame->height * scale; ++py) {
      for (int px = 0; px < p.frame->width * scale; ++px) {
        // Integer division repeats each source pixel: at scale 4, px 0 to 3 all read column 0 of
        // the frame.
        out.blend(p.x * scale + px, p.y * scale + py, atlas.pixel(p.frame->x + px / scale, p.frame->y + py / scale));
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Packs the sprite folder and writes it as a PNG for inspection."};
  std::string folder = std::string(KORVANE_DATA_DIR) + "/sprites";
  std::string out_path = "atlas.png";
  int scale = 1;
  std::string background = "none";
  bool sheet = false;
  int sheet_width = 200;
  std::vector<std::string> only;
  app.add_option("--sprites", folder, "the sprite folder")->capture_default_str();
  app.add_option("--out", out_path, "the PNG to write")->capture_default_str();
  // The lower bound also keeps the divisions by scale away from zero.
  app.add_option("--scale", scale, "whole-number scale (nearest neighbour)")->check(CLI::Range(1, 32));
  app.add_option("--background", background, "#rrggbb[aa] behind the sprites, or none");
  app.add_flag("--sheet", sheet, "one line per sprite instead of the packed atlas");
  app.add_option("--sheet-width", sheet_width, "width of the preview sheet in sprite pixels")
      ->check(CLI::Range(16, 4096));
  app.add_option("--only", only, "show only sprites whose names start with these (with --sheet)")->delimiter(',');
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help through the same exception, with exit code 0, so that case prints the
    // help text. Real mistakes go to stderr and return 2.
    return e.get_exit_code() == 0 ? app.exit(e) : (std::fprintf(stderr, "%s\n", e.what()), 2);
  }
  auto fill = parse_background(background);
  if (!fill) {
    std::fprintf(stderr, "--background: expected #rrggbb, #rrggbbaa or none, got '%s'\n", background.c_str());
    return 2;
  }

  kv::SpriteAtlas atlas;
  try {
    atlas = kv::SpriteAtlas::load(folder);
  } catch (const kv::SpriteError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }

  // preview returns a finished sheet, while the plain canvas holds only the background until the
  // loop below draws the atlas. The only and sheet_width options have no effect without --sheet.
  Canvas image = sheet ? preview(atlas, scale, *fill, sheet_width, only) : Canvas(atlas.width() * scale, atlas.height() * scale, *fill);
  if (!sheet) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) image.blend(x, y, atlas.pixel(x / scale, y / scale));
    }
  }
  if (!kv::write_png(out_path, image.rgba.data(), image.width, image.height)) {
    std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
    return 1;
  }
  // The counts describe the whole atlas even when --only narrows the sheet; the last size is that
  // of the written image, after scaling.
  std::printf("%zu sprites, %zu frames, atlas %dx%d -> %s (%dx%d)\n", atlas.sprite_count(), atlas.all_frames().size(),
              atlas.width(), atlas.height(), out_path.c_str(), image.width, image.height);
  return 0;
}
