#include "engine/draw_list.h"

#include <algorithm>
#include <array>

#include "engine/canvas_group.h"
#include "engine/drawable.h"
#include "engine/game_object.h"
#include "engine/layout_row.h"
#include "engine/sprite_mask.h"
#include "engine/sprite_renderer.h"

namespace kv {

namespace {

// A local point through the drawable's matrix, projected onto x-y; written
// out because the general product of a matrix and a vector costs a call.
inline glm::vec2 project(const glm::mat4& m, glm::vec2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
}

// A convex polygon with UVs on the stack; clipping a quad by the four sides
// of a rectangle can never need more than eight corners.
struct Poly {
  static constexpr int kCapacity = 32;
  std::array<glm::vec2, kCapacity> p;
  std::array<glm::vec2, kCapacity> uv;
  int n = 0;
};

// Keeps the part of `in` where sign * (coordinate axis - bound) <= 0.
void clip_half_plane(const Poly& in, Poly& out, int axis, float bound, float sign) {
  // Cleared before `in` is read, so the two must be different polygons.
  out.n = 0;
  if (in.n == 0) return;
  for (int i = 0; i < in.n; ++i) {
    const int j = (i + 1) % in.n;
    // Signed distances, positive on the side cut away. A sign of 1 keeps coordinates up to the
    // bound, -1 keeps those from the bound upward.
    const float di = sign * (in.p[i][axis] - bound);
    const float dj = sign * (in.p[j][axis] - bound);
    if (di <= 0 && out.n < Poly::kCapacity) {
      out.p[out.n] = in.p[i];
      out.uv[out.n] = in.uv[i];
      ++out.n;
    }
    // Both comparisons are strict: a corner exactly on the bound was already kept above, and
    // adding a crossing there would duplicate it.
    if ((di < 0 && dj > 0) || (di > 0 && dj < 0)) {
      // Fraction of the edge at which it meets the bound: distances -1 and 3 give -1 / (-1 - 3) =
      // 0.25, a quarter of the way from i to j. The UVs use the same fraction, so the picture does
      // not shift when cut.
      const float t = di / (di - dj);
      if (out.n < Poly::kCapacity) {
        out.p[out.n] = in.p[i] + (in.p[j] - in.p[i]) * t;
        out.uv[out.n] = in.uv[i] + (in.uv[j] - in.uv[i]) * t;
        ++out.n;
      }
    }
  }
  // Fewer than three corners enclose no area; n = 0 is the mark for "nothing left" that later
  // clips and append() skip.
  if (out.n < 3) out.n = 0;
}

void clip_to_rect(const Poly& in, Poly& out, const Rect& r) {
  // Two scratch polygons take turns as input and output, since clip_half_plane() cannot work in
  // place.
  Poly a, b;
  clip_half_plane(in, a, 0, r.min.x, -1.0f);
  clip_half_plane(a, b, 0, r.max.x, 1.0f);
  clip_half_plane(b, a, 1, r.min.y, -1.0f);
  clip_half_plane(a, out, 1, r.max.y, 1.0f);
}

void walk(GameObject* object, float alpha, bool interactable, bool blocks, std::uint32_t& order,
          std::vector<DrawItem>& out, std::vector<const SpriteMask*>* masks) {
  if (object == nullptr || !object->active_self()) return;
  // One pass over the components: a group on this object also governs the
  // drawables listed before it, so their items are completed afterwards.
  const std::size_t first_item = out.size();
  for (const auto& c : object->components()) {
    Component* comp = c.get();
    if (comp->is_destroying() || !comp->enabled()) continue;
    if (auto* d = comp->as<Drawable>()) {
      out.push_back({d, d->sorting_layer, d->order_in_layer, order++, 1.0f, true, true, &object->transform()});
      continue;
    }
    if (const auto* group = comp->as<CanvasGroup>()) {
      alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
      interactable = interactable && group->interactable;
      blocks = blocks && group->blocks_raycasts;
    } else if (auto* row = comp->as<LayoutRow>()) {
      row->apply();
    } else if (masks != nullptr) {
      if (const auto* mask = comp->as<SpriteMask>()) masks->push_back(mask);
    }
  }
  for (std::size_t i = first_item; i < out.size(); ++i) {
    out[i].alpha = alpha;
    out[i].interactable = interactable;
    out[i].blocks_raycasts = blocks;
  }
  for (GameObject* child : object->children()) walk(child, alpha, interactable, blocks, order, out, masks);
}

Rect mask_rect(const SpriteMask& mask, const SpriteSource* sprites) {
  glm::vec2 lo = mask.offset - mask.size * 0.5f;
  glm::vec2 hi = mask.offset + mask.size * 0.5f;
  if (!mask.sprite.empty() && sprites != nullptr) {
    if (const SpriteRect* r = sprites->find(mask.sprite, 0)) {
      const float w = static_cast<float>(r->width) * mask.units_per_pixel;
      const float h = static_cast<float>(r->height) * mask.units_per_pixel;
      lo = {-r->pivot.x * mask.units_per_pixel, -(static_cast<float>(r->height) - r->pivot.y) * mask.units_per_pixel};
      hi = lo + glm::vec2(w, h);
    }
  }
  const glm::mat4& m = mask.transform().local_to_world();
  const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  Rect r{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const auto& c : corners) {
    const glm::vec2 w = project(m, c);
    r.min = glm::min(r.min, w);
    r.max = glm::max(r.max, w);
  }
  return r;
}

bool item_less(const DrawItem& a, const DrawItem& b) {
  if (a.sorting_layer != b.sorting_layer) return a.sorting_layer < b.sorting_layer;
  if (a.order_in_layer != b.order_in_layer) return a.order_in_layer < b.order_in_layer;
  // Hierarchy numbers are unique within one collect(), so no two items tie and the order is the
  // same on each run although std::sort is not stable.
  return a.hierarchy_order < b.hierarchy_order;
}

// The three sort fields packed into one number that sorts the same, when
// layer and order fit in 16 bits each (they always do in practice).
bool fits_key(int v) { return v >= -0x8000 && v < 0x8000; }
std::uint64_t sort_key(const DrawItem& item) {
  return (static_cast<std::uint64_t>(item.sorting_layer + 0x8000) << 48) |
         (static_cast<std::uint64_t>(item.order_in_layer + 0x8000) << 32) | item.hierarchy_order;
}


}  // namespace

// ---------------------------------------------------------------- DrawBuilder

void DrawBuilder::quad(TextureRef texture, const glm::vec2 local[4], const glm::vec2 uv[4], const Color& color) {
  glm::vec2 world[4];
  for (int i = 0; i < 4; ++i) world[i] = project(matrix_, local[i]);
  emit_polygon(texture, world, uv, 4, color);
}

void DrawBuilder::fan(TextureRef texture, const glm::vec2* local, const glm::vec2* uv, int count,
                      const Color& color) {
  if (count < 3) return;
  count = std::min(count, 16);
  glm::vec2 world[16];
  for (int i = 0; i < count; ++i) world[i] = project(matrix_, local[i]);
  // NOTE: a fan may be star-shaped rather than convex (a radial fill past
  // half a turn), so it is triangulated around its first point and never
  // clipped by masks; only sprite renderers are masked.
  const MaskInteraction saved = interaction_;
  interaction_ = MaskInteraction::None;
  emit_polygon(texture, world, uv, count, color);
  interaction_ = saved;
}

void DrawBuilder::quad_world(TextureRef texture, const glm::vec2 world[4], const glm::vec2 uv[4],
                             const Color& color) {
  emit_polygon(texture, world, uv, 4, color);
}

const SpriteRect* DrawBuilder::sprite(std::string_view name, int frame) const {
  if (sprites_ == nullptr || name.empty()) return nullptr;
  return sprites_->find(name, frame);
}

void DrawBuilder::emit_polygon(TextureRef texture, const glm::vec2* world, const glm::vec2* uv, int count,
                               const Color& color) {
  DrawList& list = *list_;
  if (color.a <= 0.0f || count < 3) return;

  auto append = [&](const glm::vec2* p, const glm::vec2* t, int n) {
    if (n < 3) return;
    if (!list.has_batch_ || !(list.current_texture_ == texture)) {
      list.batches_.push_back({texture, static_cast<std::uint32_t>(list.indices_.size()), 0,
                               static_cast<std::uint32_t>(list.vertices_.size()), 0});
      list.current_texture_ = texture;
      list.has_batch_ = true;
    }
    DrawBatch& batch = list.batches_.back();
    const std::size_t first_vertex = list.vertices_.size();
    const int base = static_cast<int>(first_vertex - batch.first_vertex);
    // Grown once and written in place: no capacity check per element.
    list.vertices_.resize(first_vertex + static_cast<std::size_t>(n));
    DrawVertex* v = list.vertices_.data() + first_vertex;
    for (int i = 0; i < n; ++i) v[i] = {p[i], t[i], color};
    const std::size_t first_index = list.indices_.size();
    list.indices_.resize(first_index + static_cast<std::size_t>(3 * (n - 2)));
    int* x = list.indices_.data() + first_index;
    for (int i = 1; i + 1 < n; ++i) {
      *x++ = base;
      *x++ = base + i;
      *x++ = base + i + 1;
    }
    batch.index_count += static_cast<std::uint32_t>(3 * (n - 2));
    batch.vertex_count += static_cast<std::uint32_t>(n);
  };

  if (interaction_ == MaskInteraction::None) {
    append(world, uv, count);
    return;
  }

  Poly poly;
  poly.n = std::min(count, Poly::kCapacity);
  for (int i = 0; i < poly.n; ++i) {
    poly.p[i] = world[i];
    poly.uv[i] = uv[i];
  }
  const auto& rects = list.mask_rects_;
  const auto& layers = list.mask_layers_;
  if (interaction_ == MaskInteraction::VisibleInsideMask) {
    // NOTE: where two masks overlap, the overlap is drawn twice.
    for (std::size_t m = 0; m < rects.size(); ++m) {
      if (layers[m] == 0) continue;
      Poly clipped;
      clip_to_rect(poly, clipped, rects[m]);
      append(clipped.p.data(), clipped.uv.data(), clipped.n);
    }
    return;
  }
  // Visible outside: subtract each mask in turn. The pieces left of, right
  // of, below and above a rectangle are convex and do not overlap.
  std::array<Poly, 16> pieces;
  int piece_count = 1;
  pieces[0] = poly;
  for (std::size_t m = 0; m < rects.size(); ++m) {
    if (layers[m] == 0) continue;
    const Rect& r = rects[m];
    std::array<Poly, 16> next;
    int next_count = 0;
    for (int k = 0; k < piece_count; ++k) {
      Poly left, right, middle, tmp, below, above;
      clip_half_plane(pieces[k], left, 0, r.min.x, 1.0f);
      clip_half_plane(pieces[k], right, 0, r.max.x, -1.0f);
      clip_half_plane(pieces[k], tmp, 0, r.min.x, -1.0f);
      clip_half_plane(tmp, middle, 0, r.max.x, 1.0f);
      clip_half_plane(middle, below, 1, r.min.y, 1.0f);
      clip_half_plane(middle, above, 1, r.max.y, -1.0f);
      for (Poly* piece : {&left, &right, &below, &above})
        if (piece->n >= 3 && next_count < static_cast<int>(next.size())) next[next_count++] = *piece;
    }
    pieces = next;
    piece_count = next_count;
  }
  for (int k = 0; k < piece_count; ++k) append(pieces[k].p.data(), pieces[k].uv.data(), pieces[k].n);
}

// ---------------------------------------------------------------- DrawList

void DrawList::collect(World& world, std::vector<DrawItem>& out, std::vector<const SpriteMask*>* masks) {
  out.clear();
  if (masks != nullptr) masks->clear();
  std::uint32_t order = 0;
  for (const auto& object : world.objects())
    if (object && object->parent() == nullptr) walk(object.get(), 1.0f, true, true, order, out, masks);
  const bool packed = std::all_of(out.begin(), out.end(), [](const DrawItem& item) {
    return fits_key(item.sorting_layer) && fits_key(item.order_in_layer);
  });
  if (!packed) {
    std::sort(out.begin(), out.end(), item_less);
    return;
  }
  // Sort the packed keys alone, then move the items into their order: the
  // low half of a key is the item's hierarchy order, which is its index here.
  thread_local std::vector<std::uint64_t> keys;
  thread_local std::vector<DrawItem> sorted;
  keys.clear();
  for (const DrawItem& item : out) keys.push_back(sort_key(item));
  std::sort(keys.begin(), keys.end());
  sorted.clear();
  for (std::uint64_t key : keys) sorted.push_back(out[static_cast<std::uint32_t>(key)]);
  // Copied back rather than swapped, so the caller's buffer stays its own.
  std::copy(sorted.begin(), sorted.end(), out.begin());
}

void DrawList::build(World& world, const SpriteSource* sprites, RenderBackend* backend) {
  collect(world, items_, &masks_);
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  item_vertex_start_.clear();
  has_batch_ = false;
  mask_rects_.clear();
  for (const SpriteMask* m : masks_) mask_rects_.push_back(mask_rect(*m, sprites));
  mask_layers_.resize(mask_rects_.size());

  DrawBuilder builder;
  builder.list_ = this;
  builder.sprites_ = sprites;
  builder.backend_ = backend;
  // Sorting scatters the items over memory; fetch a few ahead of their turn.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i + kAhead < items_.size()) {
      const DrawItem& later = items_[i + kAhead];
      __builtin_prefetch(later.drawable);
      __builtin_prefetch(later.transform);
      __builtin_prefetch(reinterpret_cast<const char*>(later.transform) + 64);
    }
    const DrawItem& item = items_[i];
    item_vertex_start_.push_back(static_cast<std::uint32_t>(vertices_.size()));
    builder.matrix_ = item.drawable->transform().local_to_world();
    builder.interaction_ = MaskInteraction::None;
    if (const auto* sr = item.drawable->as<SpriteRenderer>()) {
      builder.interaction_ = sr->mask_interaction;
      if (builder.interaction_ != MaskInteraction::None) {
        for (std::size_t m = 0; m < masks_.size(); ++m)
          mask_layers_[m] = masks_[m]->affects_layer(item.sorting_layer) ? 1 : 0;
        // With no mask on its layer, "inside" draws nothing and "outside" everything.
      }
    }
    item.drawable->build(builder, item.alpha);
  }
  item_vertex_start_.push_back(static_cast<std::uint32_t>(vertices_.size()));
}

std::uint32_t DrawList::item_first_vertex(std::size_t i) const {
  // An index past the end gives the vertex count, so asking for i + 1 works for the last item.
  return i < item_vertex_start_.size() ? item_vertex_start_[i] : static_cast<std::uint32_t>(vertices_.size());
}

void DrawList::submit(RenderBackend& backend, const Color& clear_color) const {
  backend.begin_frame(clear_color);
  for (const DrawBatch& batch : batches_) {
    if (batch.index_count == 0) continue;
    backend.draw_triangles(batch.texture,
                           std::span<const DrawVertex>(vertices_).subspan(batch.first_vertex, batch.vertex_count),
                           std::span<const int>(indices_).subspan(batch.first_index, batch.index_count));
  }
  backend.end_frame();
}

// ---------------------------------------------------------------- Renderer

Renderer& Renderer::ensure(World& world) {
  // Creates the service on first use; later calls return the same one.
  if (auto* r = world.service<Renderer>()) return *r;
  return world.add_service(std::make_unique<Renderer>());
}

void Renderer::draw(World& world) {
  World::Scope scope(world);
  list_.build(world, sprites_, backend_);
  // Without a backend the list is still built and can be inspected, but nothing is submitted.
  if (backend_ != nullptr) list_.submit(*backend_, clear_color);
}

}  // namespace kv
