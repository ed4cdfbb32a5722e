#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/transform.h"

namespace kv {

class BoxCollider;

// An axis-aligned box in the arena plane.
struct Bounds {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 center() const { return (min + max) * 0.5f; }
  glm::vec2 size() const { return max - min; }
  glm::vec2 extents() const { return (max - min) * 0.5f; }
  // Edges touching count as overlapping.
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// How far apart two colliders are: the gap between their bounds (positive
// when separated, the Euclidean corner gap when apart on both axes), or the
// negative smallest push that would separate them when they overlap.
struct ColliderDistance {
  float distance = 0;
  bool is_overlapped = false;
};

// A box of `size` around `offset` in the object's local plane. Its bounds are
// the axis-aligned box around its four corners after the object's world
// transform, projected onto x-y (a rotated box grows, a box turned about y
// narrows). No physics: game code tests overlaps itself.
class BoxCollider : public Component {
 public:
  const glm::vec2& size() const { return size_; }
  const glm::vec2& offset() const { return offset_; }
  // Set through these so a change reaches the cached bounds, and a registry
  // that keeps world boxes learns of it (it moves the handle epoch).
  void set_size(const glm::vec2& size);
  void set_offset(const glm::vec2& offset);

  // Kept until the transform, size or offset changes.
  Bounds bounds() const {
    const std::uint32_t version = transform().world_version();
    if (version == cached_version_ && shape_cached_) return cached_;
    return recompute_bounds(version);
  }
  bool overlaps(const BoxCollider& other) const { return bounds().intersects(other.bounds()); }
  ColliderDistance distance(const BoxCollider& other) const { return distance(*this, other); }

  static ColliderDistance distance(const BoxCollider& a, const BoxCollider& b);
  static ColliderDistance distance(const Bounds& a, const Bounds& b);

 private:
  Bounds recompute_bounds(std::uint32_t version) const;
  void shape_changed();

  glm::vec2 size_{1.0f, 1.0f};
  glm::vec2 offset_{0.0f};
  mutable Bounds cached_;
  mutable std::uint32_t cached_version_ = 0;  // transforms count from 1
  mutable bool shape_cached_ = false;
};

}  // namespace kv
