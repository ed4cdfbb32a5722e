#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sprite_atlas.h"
#include "engine/sprite_source.h"

namespace kv {

// The drawing layer's view of a packed SpriteAtlas. Owns the atlas, so the
// renderer can keep it alive with own_sprites().
class SpriteAtlasSource : public SpriteSource {
 public:
  explicit SpriteAtlasSource(SpriteAtlas atlas);

  const SpriteRect* find(std::string_view name, int frame = 0) const override;
  int frame_count(std::string_view name) const override;
  const std::uint8_t* atlas_pixels() const override { return atlas_.pixels().data(); }
  int atlas_width() const override { return atlas_.width(); }
  int atlas_height() const override { return atlas_.height(); }
  std::uint64_t version() const override { return version_; }

  const SpriteAtlas& atlas() const { return atlas_; }
  // Swaps in a freshly loaded atlas (a reload of data/sprites).
  void replace(SpriteAtlas atlas);

 private:
  void index();

  SpriteAtlas atlas_;
  std::vector<SpriteRect> rects_;  // parallel to atlas_.all_frames()
  std::uint64_t version_ = 1;
};

}  // namespace kv
