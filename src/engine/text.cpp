/*
 * Places a rasterised string and emits it as quads in the drawable's own y-up space. The render
 * backend turns the text into an image, plus a second one for the outline on request; build()
 * aligns the fill image in the box and centres the outline on it. The outline goes out first, so
 * the fill covers it.
 */
#include "engine/text.h"

#include "engine/draw_list.h"

namespace kv {

void Text::build(DrawBuilder& out, float alpha) const {
  RenderBackend* backend = out.backend();
  if (backend == nullptr || text.empty() || font_size <= 0) return;
  TextRequest request;
  request.text = text;
  request.font_size = font_size;
  request.wrap_width = wrap && size.x > 0 ? size.x : 0.0f;
  request.align = align_h;
  request.outline_width = outline_width;
  TextImage outline;
  const TextImage image = backend->prepare_text(request, outline_width > 0 ? &outline : nullptr);
  if (!image.valid()) return;

  // A size of (200, 40) with the pivot at (0.5, 0.5) spans (-100, -20) to (100, 20); an image 60
  // wide then starts at x -100, -30 or 40 for Left, Center or Right.
  const glm::vec2 box_lo{-pivot.x * size.x, -pivot.y * size.y};
  const glm::vec2 box_hi = box_lo + size;
  glm::vec2 lo{0.0f};
  switch (align_h) {
    case HAlign::Left: lo.x = box_lo.x; break;
    case HAlign::Center: lo.x = (box_lo.x + box_hi.x - image.size.x) * 0.5f; break;
    case HAlign::Right: lo.x = box_hi.x - image.size.x; break;
  }
  switch (align_v) {
    case VAlign::Top: lo.y = box_hi.y - image.size.y; break;
    case VAlign::Middle: lo.y = (box_lo.y + box_hi.y - image.size.y) * 0.5f; break;
    case VAlign::Bottom: lo.y = box_lo.y; break;
  }
  const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  if (outline.valid()) {
    // The outline texture is larger by the outline on every side; centre it on the text.
    const glm::vec2 olo = lo - (outline.size - image.size) * 0.5f;
    const glm::vec2 ohi = olo + outline.size;
    const glm::vec2 oc[4] = {{olo.x, olo.y}, {ohi.x, olo.y}, {ohi.x, ohi.y}, {olo.x, ohi.y}};
    Color oc_color = outline_color * tint;
    // The fill's own alpha counts too, so fading the text fades its outline.
    oc_color.a *= alpha * color.a;
    out.quad(outline.texture, oc, uv, oc_color);
  }
  const glm::vec2 hi = lo + image.size;
  const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  out.quad(image.texture, corners, uv, final_color(alpha));
}

}  // namespace kv
