/*
 * Draws an interface rectangle and gives its corners for hit tests. build() first picks the
 * texture and UV range, then places the rectangle around the pivot. A partial radial fill becomes
 * a triangle fan; everything else goes through emit_patch(), as nine patches for a sliced sprite
 * or as one. Horizontal and vertical fills only narrow a clip rectangle that each patch is cut
 * against.
 */
#include "engine/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/draw_list.h"
#include "engine/transform.h"

namespace kv {

namespace {

struct Patch {
  glm::vec2 lo, hi;        // local rect
  glm::vec2 uv_lo, uv_hi;  // UV at lo and at hi (v of lo is the bottom row)
};

// Cuts the patch to the clip rectangle and moves the UVs along, so the picture is cropped, not
// squeezed: a patch from x 0 to 100 clipped at 60 ends at 0.6 of its UV span. The patch must have
// a positive width and height, as the UVs are divided by them.
void emit_patch(DrawBuilder& out, TextureRef tex, const Patch& p, const glm::vec2& clip_lo,
                const glm::vec2& clip_hi, const Color& color) {
  const glm::vec2 lo = glm::max(p.lo, clip_lo);
  const glm::vec2 hi = glm::min(p.hi, clip_hi);
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  const glm::vec2 span = p.hi - p.lo;
  auto uv_at = [&](glm::vec2 q) {
    const glm::vec2 t = (q - p.lo) / span;
    return p.uv_lo + (p.uv_hi - p.uv_lo) * t;
  };
  const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  const glm::vec2 uv[4] = {uv_at(corners[0]), uv_at(corners[1]), uv_at(corners[2]), uv_at(corners[3])};
  out.quad(tex, corners, uv, color);
}

// fmod keeps the sign, so -450 becomes -90 and then 270.
float wrap_degrees(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

void Image::build(DrawBuilder& out, float alpha) const {
  const Color c = final_color(alpha);
  // Also keeps the divisions by size further down away from zero.
  if (size.x <= 0 || size.y <= 0) return;
  TextureRef tex;
  glm::vec2 uv_min{0.0f}, uv_max{1.0f};
  const SpriteRect* rect = nullptr;
  // A PixelTexture takes precedence over a sprite name. If the sprite is not found, rect stays
  // null and the image is drawn like a plain rectangle, without slicing.
  if (texture) {
    if (RenderBackend* backend = out.backend()) backend->use_pixel_texture(*texture);
    tex = {TextureRef::Kind::Pixel, texture->id()};
  } else if (!sprite.empty()) {
    rect = lookup_.find(out.sprites(), sprite, frame);
    if (rect != nullptr) {
      tex = {TextureRef::Kind::Atlas, 0};
      uv_min = rect->uv_min;
      uv_max = rect->uv_max;
    }
  }
  const glm::vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
  const glm::vec2 hi = lo + size;
  // UV rows run from the top, so the bottom edge takes uv_max.y.
  const glm::vec2 uv_lo{uv_min.x, uv_max.y};
  const glm::vec2 uv_hi{uv_max.x, uv_min.y};

  const float amount = std::clamp(fill_amount, 0.0f, 1.0f);
  if (fill_method != FillMethod::None && amount <= 0.0f) return;

  // A full radial fill falls through to the ordinary paths and can be nine-sliced; a partial one
  // ignores the slice margins.
  if (fill_method == FillMethod::Radial360 && amount < 1.0f) {
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec2 half = size * 0.5f;
    // Angles are in degrees, counter-clockwise from the right, so the bottom is -90.
    float start = -90.0f;
    if (fill_origin == FillOrigin::Right) start = 0.0f;
    if (fill_origin == FillOrigin::Top) start = 90.0f;
    if (fill_origin == FillOrigin::Left) start = 180.0f;
    const float dir = fill_clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    // Follows a ray from the centre to whichever side it meets first. With half = (50, 20) at 45
    // degrees, the top is nearer than the right side, so the point is (20, 20) from the centre.
    // The huge value stands for a side the ray runs parallel to.
    auto edge_point = [&](float degrees) {
      const float r = glm::radians(degrees);
      const glm::vec2 d{std::cos(r), std::sin(r)};
      const float sx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
      const float sy = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
      return centre + d * std::min(sx, sy);
    };
    // At most seven are used: the centre, the start, four corners and the end.
    std::array<glm::vec2, 8> points;
    int n = 0;
    points[n++] = centre;
    points[n++] = edge_point(start);
    // The rect's corners that the sweep passes, in sweep order.
    std::array<std::pair<float, glm::vec2>, 4> corners;
    int corner_count = 0;
    for (glm::vec2 k : {glm::vec2{hi.x, hi.y}, glm::vec2{lo.x, hi.y}, glm::vec2{lo.x, lo.y}, glm::vec2{hi.x, lo.y}}) {
      const float angle = glm::degrees(std::atan2(k.y - centre.y, k.x - centre.x));
      // How far into the sweep the corner lies. On a square starting at the top and going
      // clockwise, the top right corner (45 degrees) gives 45 and the top left (135) gives 315, so
      // a quarter fill passes only the first.
      const float rel = wrap_degrees((angle - start) * dir);
      if (rel > 0.0f && rel < sweep) corners[corner_count++] = {rel, k};
    }
    // Insertion sort of at most four; std::sort trips a false array-bounds warning here.
    for (int i = 1; i < corner_count; ++i)
      for (int j = i; j > 0 && corners[j].first < corners[j - 1].first; --j) std::swap(corners[j], corners[j - 1]);
    for (int i = 0; i < corner_count; ++i) points[n++] = corners[i].second;
    points[n++] = edge_point(start + dir * sweep);
    std::array<glm::vec2, 8> uv;
    // UVs follow the position in the whole rectangle, so the picture stays still while the sweep
    // uncovers it.
    for (int i = 0; i < n; ++i) uv[i] = uv_lo + (uv_hi - uv_lo) * ((points[i] - lo) / size);
    // Counter-clockwise winding for the fan, whatever the sweep direction.
    if (dir < 0) {
      // The centre stays first as the hub of the fan; both arrays are reversed alike to keep each
      // UV with its point.
      std::reverse(points.begin() + 1, points.begin() + n);
      std::reverse(uv.begin() + 1, uv.begin() + n);
    }
    out.fan(tex, points.data(), uv.data(), n, c);
    return;
  }

  // A 200 wide image with a centred pivot, filled to 0.25 from the left, keeps x from -100 to -50.
  // Origins that do not fit the method count as Left or Bottom.
  glm::vec2 clip_lo = lo, clip_hi = hi;
  if (amount < 1.0f) {
    if (fill_method == FillMethod::Horizontal) {
      if (fill_origin == FillOrigin::Right)
        clip_lo.x = hi.x - size.x * amount;
      else
        clip_hi.x = lo.x + size.x * amount;
    } else if (fill_method == FillMethod::Vertical) {
      if (fill_origin == FillOrigin::Top)
        clip_lo.y = hi.y - size.y * amount;
      else
        clip_hi.y = lo.y + size.y * amount;
    }
  }

  if (sliced && rect != nullptr && rect->sliced() && rect->width > 0 && rect->height > 0) {
    float l = static_cast<float>(rect->slice_left) * slice_units_per_pixel;
    float r = static_cast<float>(rect->slice_right) * slice_units_per_pixel;
    float b = static_cast<float>(rect->slice_bottom) * slice_units_per_pixel;
    float t = static_cast<float>(rect->slice_top) * slice_units_per_pixel;
    // Borders wider than the image shrink together rather than overlap.
    if (l + r > size.x) {
      // Two borders of 80 on a width of 100 give k = 0.625 and become 50 each, leaving no middle
      // column.
      const float k = size.x / (l + r);
      l *= k;
      r *= k;
    }
    if (b + t > size.y) {
      const float k = size.y / (b + t);
      b *= k;
      t *= k;
    }
    const float xs[4] = {lo.x, lo.x + l, hi.x - r, hi.x};
    const float ys[4] = {lo.y, lo.y + b, hi.y - t, hi.y};
    const float w = static_cast<float>(rect->width), h = static_cast<float>(rect->height);
    const float du = uv_hi.x - uv_lo.x, dv = uv_hi.y - uv_lo.y;  // dv < 0: rows from the top
    // Uses the unshrunk margins in sprite pixels, so a squeezed border still shows its whole part
    // of the sprite. A left margin of 8 in a width of 32 ends at a quarter of the span.
    const float us[4] = {uv_lo.x, uv_lo.x + du * static_cast<float>(rect->slice_left) / w,
                         uv_hi.x - du * static_cast<float>(rect->slice_right) / w, uv_hi.x};
    const float vs[4] = {uv_lo.y, uv_lo.y + dv * static_cast<float>(rect->slice_bottom) / h,
                         uv_hi.y - dv * static_cast<float>(rect->slice_top) / h, uv_hi.y};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const Patch p{{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]}};
        // Empty cells, such as a column without a margin, would make emit_patch() divide by zero.
        if (p.hi.x - p.lo.x <= 0 || p.hi.y - p.lo.y <= 0) continue;
        emit_patch(out, tex, p, clip_lo, clip_hi, c);
      }
    return;
  }
  emit_patch(out, tex, Patch{lo, hi, uv_lo, uv_hi}, clip_lo, clip_hi, c);
}

// Uses the same rectangle as build() but ignores the fill, so a bar filled to a tenth still
// reports its full area.
void Image::world_corners(glm::vec2 out[4]) const {
  const glm::vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
  const glm::vec2 hi = lo + size;
  const glm::mat4& m = transform().local_to_world();
  const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) out[i] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
}

}  // namespace kv
