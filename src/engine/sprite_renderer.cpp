/*
 * Turns a sprite frame or pixel texture into one textured quad around its pivot, in the object's
 * local plane. An unknown name or empty frame draws nothing.
 */
#include "engine/sprite_renderer.h"

#include <utility>

#include "engine/draw_list.h"

namespace kv {

void SpriteRenderer::build(DrawBuilder& out, float alpha) const {
  TextureRef tex;
  glm::vec2 uv_min{0.0f}, uv_max{1.0f};
  float width_px = 0, height_px = 0;
  glm::vec2 pivot01{0.5f, 0.5f};  // from the bottom-left corner
  if (texture) {
    if (RenderBackend* backend = out.backend()) backend->use_pixel_texture(*texture);
    tex = {TextureRef::Kind::Pixel, texture->id()};
    width_px = static_cast<float>(texture->width());
    height_px = static_cast<float>(texture->height());
  } else {
    const SpriteRect* rect = lookup_.find(out.sprites(), sprite, frame);
    if (rect == nullptr || rect->width <= 0 || rect->height <= 0) return;
    tex = {TextureRef::Kind::Atlas, 0};
    uv_min = rect->uv_min;
    uv_max = rect->uv_max;
    width_px = static_cast<float>(rect->width);
    height_px = static_cast<float>(rect->height);
    // The source pivot counts down from the top, the quad's up from the bottom: pivot (4, 2) in a
    // 16 by 8 frame gives (0.25, 0.75).
    pivot01 = {rect->pivot.x / width_px, 1.0f - rect->pivot.y / height_px};
  }
  // Width and height fall back separately.
  const float w = size.x > 0 ? size.x : width_px * units_per_pixel;
  const float h = size.y > 0 ? size.y : height_px * units_per_pixel;
  const float x0 = -pivot01.x * w, y0 = -pivot01.y * h;
  const glm::vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};

  float u0 = uv_min.x, u1 = uv_max.x;
  float v_bottom = uv_max.y, v_top = uv_min.y;  // UV rows run from the top
  // Flipping swaps UVs and leaves the corners alone, so the quad keeps its place around the pivot.
  if (flip_x) std::swap(u0, u1);
  if (flip_y) std::swap(v_bottom, v_top);
  const glm::vec2 uv[4] = {{u0, v_bottom}, {u1, v_bottom}, {u1, v_top}, {u0, v_top}};
  out.quad(tex, corners, uv, final_color(alpha));
}

}  // namespace kv
