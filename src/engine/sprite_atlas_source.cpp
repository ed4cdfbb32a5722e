/*
 * Serves a packed atlas through the sprite source interface, keeping a list of rects in the same
 * order as the atlas's frames so that a slot from one indexes the other. Construction and
 * replacement both rebuild that list.
 */
#include "engine/sprite_atlas_source.h"

#include <utility>

namespace kv {

SpriteAtlasSource::SpriteAtlasSource(SpriteAtlas atlas) : atlas_(std::move(atlas)) { index(); }

// Pointers obtained earlier from find or atlas_pixels must be fetched again after this; the raised
// version shows that the atlas changed.
void SpriteAtlasSource::replace(SpriteAtlas atlas) {
  atlas_ = std::move(atlas);
  index();
  ++version_;
}

void SpriteAtlasSource::index() {
  rects_.clear();
  rects_.reserve(atlas_.all_frames().size());
  for (const SpriteFrame& f : atlas_.all_frames()) {
    SpriteRect r;
    r.uv_min = f.uv_min;
    r.uv_max = f.uv_max;
    r.width = f.width;
    r.height = f.height;
    r.pivot = f.pivot;
    r.slice_left = f.slice_left;
    r.slice_right = f.slice_right;
    r.slice_top = f.slice_top;
    r.slice_bottom = f.slice_bottom;
    rects_.push_back(r);
  }
}

const SpriteRect* SpriteAtlasSource::find(std::string_view name, int frame) const {
  int i = atlas_.slot(name, frame);
  return i < 0 ? nullptr : &rects_[static_cast<std::size_t>(i)];
}

int SpriteAtlasSource::frame_count(std::string_view name) const {
  return static_cast<int>(atlas_.frames(name).size());
}

}  // namespace kv
