/*
 * Packs the frames of all sprites into one power-of-two image and answers lookups by sprite name
 * and frame number. Loading parses the sheets and passes them to build, which gives each sprite a
 * contiguous range of frame slots and then sorts a separate list of items for packing. Each item
 * remembers its slot, so the packing order never disturbs the lookup order. Pixels and normalised
 * coordinates are written after packing, since both depend on the final image size.
 */
#include "engine/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// One frame to be packed. The sprite pointer borrows from the sheets given to build, so an item
// must not outlive them.
struct Item {
  const SpriteDef* sprite;
  int frame;
  std::size_t slot;  // index into the atlas's frame list
  int x = 0, y = 0;  // top-left of the extruded cell
};

// The smallest power of two not below v: 300 gives 512, and anything up to 1 gives 1.
int next_pow2(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

constexpr int kBorder = SpriteAtlas::kExtrude;
constexpr int kGap = SpriteAtlas::kPadding;

// Shelf packing of the extruded cells into an image `width` wide, tallest
// first; returns the height used (including the bottom padding).
int pack_shelves(std::vector<Item>& items, int width) {
  int x = kGap, y = kGap, shelf = 0;
  for (auto& item : items) {
    int cw = item.sprite->width() + 2 * kBorder;
    int ch = item.sprite->height() + 2 * kBorder;
    // The right-hand gap must fit as well. At width 32, cells 10 wide go to x = 1 and x = 12; a
    // third at 23 would need 34, so it opens a new shelf.
    if (x + cw + kGap > width) {
      y += shelf + kGap;
      x = kGap;
      shelf = 0;
    }
    item.x = x;
    item.y = y;
    x += cw + kGap;
    shelf = std::max(shelf, ch);
  }
  return y + shelf + kGap;
}

}  // namespace

SpriteAtlas SpriteAtlas::build(const std::vector<SpriteSheet>& sheets) {
  SpriteAtlas atlas;
  std::vector<SpriteIssue> issues;
  // The keys are views of the names inside the sheets, which stay alive and unchanged throughout
  // build.
  std::unordered_map<std::string_view, const SpriteDef*> seen;
  std::vector<Item> items;
  for (const auto& sheet : sheets) {
    for (const auto& def : sheet.sprites()) {
      auto [it, fresh] = seen.emplace(def.name, &def);
      if (!fresh) {
        issues.push_back({def.file, def.line,
                          "sprite '" + def.name + "' is already defined at " + it->second->file + ":" +
                              std::to_string(it->second->line)});
        continue;
      }
      // Taken before the frames are appended, so first is the sprite's own first slot: three
      // frames added after five existing ones get the range {5, 3} and slots 5, 6 and 7.
      atlas.sprites_.emplace(def.name, Range{atlas.frames_.size(), def.frames.size()});
      for (std::size_t f = 0; f < def.frames.size(); ++f) {
        items.push_back(Item{&def, static_cast<int>(f), atlas.frames_.size()});
        atlas.frames_.emplace_back();
      }
    }
  }
  if (!issues.empty()) throw SpriteError(std::move(issues));

  // Tallest first keeps shelves full; the tie-breaks make the layout depend
  // on the content alone, not on the order the files were read.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.sprite->height() != b.sprite->height()) return a.sprite->height() > b.sprite->height();
    if (a.sprite->width() != b.sprite->width()) return a.sprite->width() > b.sprite->width();
    if (a.sprite->name != b.sprite->name) return a.sprite->name < b.sprite->name;
    return a.frame < b.frame;
  });

  long long area = 0;
  int widest = 0;
  for (const auto& item : items) {
    int cw = item.sprite->width() + 2 * kBorder + kGap;
    int ch = item.sprite->height() + 2 * kBorder + kGap;
    // Widened before multiplying, so that neither a product nor the sum is limited to int.
    area += static_cast<long long>(cw) * ch;
    // cw already holds the gap on one side; this adds the other. A frame 8 wide needs an image at
    // least 12 wide.
    widest = std::max(widest, cw + kGap);
  }
  // The first guess is a square of the total area, but never narrower than the widest cell: an
  // area of 5000 gives 71, rounded up to 128. With no sprites it starts at 1 and the loop below
  // settles on a 2x2 transparent image.
  int width = next_pow2(std::max({widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))), 1}));
  int used = pack_shelves(items, width);
  // Shelves waste some space, so the guess may come out taller than wide. Each retry overwrites
  // all positions, which leaves them matching the final width.
  while (used > width && width < kMaxSize) {
    width *= 2;
    used = pack_shelves(items, width);
  }
  int height = next_pow2(std::max(used, 1));
  // The width is tested too, because a single very wide frame can exceed the limit before the loop
  // runs.
  if (width > kMaxSize || height > kMaxSize) {
    throw SpriteError({SpriteIssue{"sprites", 0,
                                   "the sprites do not fit into one " + std::to_string(kMaxSize) + "x" +
                                       std::to_string(kMaxSize) + " atlas"}});
  }

  atlas.width_ = width;
  atlas.height_ = height;
  // Zero bytes are transparent pixels, so the gaps need no drawing of their own.
  atlas.pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  auto put = [&](int x, int y, const Rgba8& c) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    atlas.pixels_[i] = c.r;
    atlas.pixels_[i + 1] = c.g;
    atlas.pixels_[i + 2] = c.b;
    atlas.pixels_[i + 3] = c.a;
  };
  for (const auto& item : items) {
    const SpriteDef& def = *item.sprite;
    const SpriteImage& image = def.frames[static_cast<std::size_t>(item.frame)];
    int ox = item.x + kBorder, oy = item.y + kBorder;
    // The cell, extrusion included: every pixel takes the nearest frame pixel.
    for (int y = -kBorder; y < image.height + kBorder; ++y) {
      for (int x = -kBorder; x < image.width + kBorder; ++x) {
        // For an image 8 wide, x runs from -1 to 8 and sx from 0 to 7, with both end columns read
        // twice; the corners repeat the corner pixels.
        int sx = std::clamp(x, 0, image.width - 1), sy = std::clamp(y, 0, image.height - 1);
        put(ox + x, oy + y, image.at(sx, sy));
      }
    }
    // Items are in packing order here; the slot leads back to the frame's place in its sprite's
    // sequence.
    SpriteFrame& frame = atlas.frames_[item.slot];
    frame.name = def.name;
    frame.index = item.frame;
    frame.x = ox;
    frame.y = oy;
    frame.width = image.width;
    frame.height = image.height;
    // These are pixel edges, not centres: a frame at x = 2, 8 wide, in an atlas 64 wide spans 2/64
    // to 10/64.
    frame.uv_min = {static_cast<float>(ox) / static_cast<float>(width), static_cast<float>(oy) / static_cast<float>(height)};
    frame.uv_max = {static_cast<float>(ox + image.width) / static_cast<float>(width),
                    static_cast<float>(oy + image.height) / static_cast<float>(height)};
    frame.pivot = def.pivot;
    frame.slice_left = def.slice_left;
    frame.slice_right = def.slice_right;
    frame.slice_top = def.slice_top;
    frame.slice_bottom = def.slice_bottom;
  }
  return atlas;
}

SpriteAtlas SpriteAtlas::load(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw SpriteError({SpriteIssue{folder, 0, "no such sprite folder"}});
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".sprite") paths.push_back(it->path().string());
  }
  // A failed step also ends the iteration, so ec is what tells an incomplete listing from a
  // finished one.
  if (ec) throw SpriteError({SpriteIssue{folder, 0, "cannot list the folder: " + ec.message()}});
  std::sort(paths.begin(), paths.end());

  std::vector<SpriteSheet> sheets;
  std::vector<SpriteIssue> issues;
  PaletteLookup palettes = palette_folder(folder + "/palettes");
  for (const auto& path : paths) {
    // A broken sheet does not stop the loop, so one run reports the problems of all files. Names
    // defined twice are looked for in build, and thus only when every sheet has parsed.
    try {
      sheets.push_back(SpriteSheet::load(path, palettes));
    } catch (const SpriteError& e) {
      issues.insert(issues.end(), e.issues().begin(), e.issues().end());
    }
  }
  if (!issues.empty()) throw SpriteError(std::move(issues));
  return build(sheets);
}

int SpriteAtlas::slot(std::string_view name, int frame) const {
  auto it = sprites_.find(name);
  // The frame is checked against this sprite's own count, since a larger number would land in the
  // next sprite's frames: with the range {5, 3}, frame 2 gives 7 and frame 3 gives -1.
  if (it == sprites_.end() || frame < 0 || static_cast<std::size_t>(frame) >= it->second.count) return -1;
  return static_cast<int>(it->second.first) + frame;
}

// The pointer refers into frames_ and is valid only as long as that storage is.
const SpriteFrame* SpriteAtlas::find(std::string_view name, int frame) const {
  int i = slot(name, frame);
  return i < 0 ? nullptr : &frames_[static_cast<std::size_t>(i)];
}

std::span<const SpriteFrame> SpriteAtlas::frames(std::string_view name) const {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return {};
  return std::span<const SpriteFrame>(frames_).subspan(it->second.first, it->second.count);
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (const auto& [name, range] : sprites_) out.push_back(name);
  // The map is unordered, so the sorted order has to be made here.
  std::sort(out.begin(), out.end());
  return out;
}

Rgba8 SpriteAtlas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // Four bytes per pixel, row by row: in an atlas 64 wide, (3, 2) starts at byte (2 * 64 + 3) * 4
  // = 524.
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

}  // namespace kv
