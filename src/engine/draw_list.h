#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/render_backend.h"
#include "engine/sprite_source.h"
#include "engine/world.h"

namespace kv {

class Drawable;
class SpriteMask;
enum class MaskInteraction;

// An axis-aligned rectangle in the arena plane.
struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 center() const { return (min + max) * 0.5f; }
  glm::vec2 size() const { return max - min; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One drawable collected for this frame, in sort order after build().
struct DrawItem {
  const Drawable* drawable = nullptr;
  int sorting_layer = 0;
  int order_in_layer = 0;
  std::uint32_t hierarchy_order = 0;
  float alpha = 1.0f;        // product of the enclosing CanvasGroups
  bool interactable = true;  // false below a non-interactable group
  bool blocks_raycasts = true;
  const Transform* transform = nullptr;  // the drawable's, read ahead of the build
};

// A run of triangles with one texture, in drawing order. Its vertices are
// contiguous, and its indices count from its own first vertex.
struct DrawBatch {
  TextureRef texture;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  std::uint32_t first_vertex = 0;
  std::uint32_t vertex_count = 0;
};

// Handed to Drawable::build: appends quads in the drawable's own space or in
// the arena plane, clipped by the sprite masks that apply.
class DrawBuilder {
 public:
  // The drawable's world matrix; quad corners given in local units go
  // through it and are projected onto x-y (z dropped).
  const glm::mat4& matrix() const { return matrix_; }
  const SpriteSource* sprites() const { return sprites_; }
  RenderBackend* backend() const { return backend_; }

  // Corners counter-clockwise from bottom-left, local units.
  void quad(TextureRef texture, const glm::vec2 local[4], const glm::vec2 uv[4], const Color& color);
  // A polygon fan (for radial fills), local units, at most 16 points.
  void fan(TextureRef texture, const glm::vec2* local, const glm::vec2* uv, int count, const Color& color);
  // Corners already in the arena plane (particles).
  void quad_world(TextureRef texture, const glm::vec2 world[4], const glm::vec2 uv[4], const Color& color);

  // Looks a sprite up through the source; null when unknown or without one.
  const SpriteRect* sprite(std::string_view name, int frame) const;

 private:
  friend class DrawList;
  void emit_polygon(TextureRef texture, const glm::vec2* world, const glm::vec2* uv, int count, const Color& color);

  class DrawList* list_ = nullptr;
  glm::mat4 matrix_{1.0f};
  const SpriteSource* sprites_ = nullptr;
  RenderBackend* backend_ = nullptr;
  MaskInteraction interaction_{};
};

// The frame's drawing: collects the active drawables of a world, sorts them
// by (sorting layer, order in layer, hierarchy order), applies the layout
// rows, and turns them into indexed triangles merged into as few batches as
// the order allows. Every vector is kept between frames, so a steady frame
// does not allocate.
class DrawList {
 public:
  // Collects and builds; backend may be null (no text then).
  void build(World& world, const SpriteSource* sprites, RenderBackend* backend);
  // Hands the batches to the backend (begin_frame .. end_frame).
  void submit(RenderBackend& backend, const Color& clear_color) const;

  const std::vector<DrawItem>& items() const { return items_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  const std::vector<DrawBatch>& batches() const { return batches_; }
  // Vertices produced by items()[i]: [item_first_vertex(i), item_first_vertex(i + 1)).
  std::uint32_t item_first_vertex(std::size_t i) const;

  // The collected items of a world in sort order, without building geometry;
  // what touch hit-testing walks (topmost last).
  static void collect(World& world, std::vector<DrawItem>& out, std::vector<const SpriteMask*>* masks = nullptr);

 private:
  friend class DrawBuilder;
  std::vector<DrawItem> items_;
  std::vector<std::uint32_t> item_vertex_start_;
  std::vector<const SpriteMask*> masks_;
  std::vector<Rect> mask_rects_;
  std::vector<int> mask_layers_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  std::vector<DrawBatch> batches_;
  TextureRef current_texture_;
  bool has_batch_ = false;
};

// The world's drawing service: owns the draw list, knows the sprite source and
// the backend, and draws a frame on request (the front end calls draw() after
// each step). Added by the front end or by the app; find it with
// world.service<Renderer>().
class Renderer : public Service {
 public:
  // The dark navy field of the game.
  Color clear_color = Color::rgb8(0x0b, 0x0a, 0x24);

  static Renderer& ensure(World& world);

  void set_sprites(const SpriteSource* sprites) { sprites_ = sprites; }
  const SpriteSource* sprites() const { return sprites_; }
  // Keeps the sprite source alive with the renderer.
  void own_sprites(std::unique_ptr<SpriteSource> sprites) {
    owned_sprites_ = std::move(sprites);
    sprites_ = owned_sprites_.get();
  }
  void set_backend(RenderBackend* backend) { backend_ = backend; }
  RenderBackend* backend() const { return backend_; }

  // Builds and submits one frame to the backend (builds only when none is set).
  void draw(World& world);
  const DrawList& draw_list() const { return list_; }

 private:
  const SpriteSource* sprites_ = nullptr;
  std::unique_ptr<SpriteSource> owned_sprites_;
  RenderBackend* backend_ = nullptr;
  DrawList list_;
};

}  // namespace kv
