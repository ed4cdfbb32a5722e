/*
 * Replaces the sprite atlas and the render backend with in-memory versions, so drawing tests can
 * run without a window. A test adds rects by name, passes both fakes to DrawList::build, and then
 * reads the list's vertices or what the backend recorded.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/pixel_texture.h"
#include "engine/render_backend.h"
#include "engine/sprite_source.h"

namespace kv::test {

// A sprite source of hand-made rects over a 64 x 64 atlas.
class FakeSprites : public SpriteSource {
 public:
  FakeSprites() : pixels_(64 * 64 * 4, 255) {}
  SpriteRect& add(const std::string& name, int w, int h, glm::vec2 uv_min = {0, 0}, glm::vec2 uv_max = {1, 1}) {
    SpriteRect r;
    r.width = w;
    r.height = h;
    r.uv_min = uv_min;
    r.uv_max = uv_max;
    r.pivot = {w / 2.0f, h / 2.0f};
    // A repeated name overwrites the earlier rect. The reference points into the map, whose nodes
    // do not move, so a test can go on editing the rect after adding others.
    return rects_[name] = r;
  }
  const SpriteRect* find(std::string_view name, int) const override {
    auto it = rects_.find(std::string(name));
    return it == rects_.end() ? nullptr : &it->second;
  }
  int frame_count(std::string_view name) const override { return find(name, 0) ? 1 : 0; }
  const std::uint8_t* atlas_pixels() const override { return pixels_.data(); }
  int atlas_width() const override { return 64; }
  int atlas_height() const override { return 64; }
  std::uint64_t version() const override { return 1; }

 private:
  std::map<std::string, SpriteRect> rects_;
  std::vector<std::uint8_t> pixels_;
};

// Records what reaches a backend; texts measure 20 units per character.
class RecordingBackend : public RenderBackend {
 public:
  struct Call {
    TextureRef texture;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
  };
  std::vector<Call> calls;
  std::vector<std::string> texts;
  std::vector<std::uint64_t> uploaded_versions;
  int frames = 0;

  void begin_frame(const Color&) override {
    // Only the draw calls are per frame; texts and uploaded_versions keep growing for the life of
    // the backend.
    calls.clear();
    ++frames;
  }
  void draw_triangles(TextureRef t, std::span<const DrawVertex> v, std::span<const int> i) override {
    // The spans only view the caller's memory, so their contents are copied to outlive the call.
    calls.push_back({t, {v.begin(), v.end()}, {i.begin(), i.end()}});
  }
  void end_frame() override {}
  void set_atlas(const std::uint8_t*, int, int) override {}
  void use_pixel_texture(const PixelTexture& t) override { uploaded_versions.push_back(t.version()); }
  TextImage prepare_text(const TextRequest& r, TextImage* outline) override {
    texts.emplace_back(r.text);
    TextImage image{{TextureRef::Kind::Text, texts.size()}, {20.0f * static_cast<float>(r.text.size()), r.font_size}};
    // The outline is wider by outline_width on both sides, and its id is offset by 1000 to differ
    // from the id of its text.
    if (outline != nullptr) *outline = {{TextureRef::Kind::Text, 1000 + texts.size()}, image.size + 2 * r.outline_width};
    return image;
  }
};

}  // namespace kv::test

#include <cmath>

#include "engine/draw_list.h"

namespace kv::test {

// Summed area of every triangle of a draw list, in canvas units squared.
inline float total_area(const DrawList& list) {
  float area = 0;
  for (const DrawBatch& b : list.batches())
    for (std::uint32_t k = 0; k + 2 < b.index_count; k += 3) {
      auto at = [&](std::uint32_t n) {
        // Indices count from the batch's first vertex, not from the start of the list.
        return list.vertices()[b.first_vertex + static_cast<std::uint32_t>(list.indices()[b.first_index + k + n])].position;
      };
      const glm::vec2 a = at(0), c = at(1), d = at(2);
      // Half the absolute cross product, so winding does not matter; overlapping triangles count
      // twice.
      area += std::abs((c.x - a.x) * (d.y - a.y) - (c.y - a.y) * (d.x - a.x)) * 0.5f;
    }
  return area;
}

}  // namespace kv::test
