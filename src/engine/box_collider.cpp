#include "engine/box_collider.h"

#include <cmath>

#include "engine/transform.h"

namespace kv {

void BoxCollider::set_size(const glm::vec2& size) {
  if (size == size_) return;
  size_ = size;
  shape_changed();
}

void BoxCollider::set_offset(const glm::vec2& offset) {
  if (offset == offset_) return;
  offset_ = offset;
  shape_changed();
}

void BoxCollider::shape_changed() {
  shape_cached_ = false;
  if (const HandleTable* table = handle_table()) table->touch();
}

Bounds BoxCollider::recompute_bounds(std::uint32_t version) const {
  const glm::mat4& m = transform().local_to_world();
  const glm::vec2 lo = offset_ - size_ * 0.5f;
  const glm::vec2 hi = offset_ + size_ * 0.5f;
  const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  Bounds b;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 w = glm::vec2(m * glm::vec4(corners[i], 0.0f, 1.0f));
    b.min = i == 0 ? w : glm::min(b.min, w);
    b.max = i == 0 ? w : glm::max(b.max, w);
  }
  cached_ = b;
  cached_version_ = version;
  shape_cached_ = true;
  return b;
}

ColliderDistance BoxCollider::distance(const Bounds& a, const Bounds& b) {
  // Positive: the gap along the axis; negative: how deep they overlap on it.
  const float gx = std::max(a.min.x - b.max.x, b.min.x - a.max.x);
  const float gy = std::max(a.min.y - b.max.y, b.min.y - a.max.y);
  ColliderDistance d;
  if (gx > 0 && gy > 0) {
    d.distance = std::sqrt(gx * gx + gy * gy);
  } else if (gx > 0 || gy > 0) {
    d.distance = std::max(gx, gy);
  } else {
    // Both overlap: the shallower axis is the shortest way out.
    d.distance = std::max(gx, gy);
    d.is_overlapped = d.distance < 0;
  }
  return d;
}

ColliderDistance BoxCollider::distance(const BoxCollider& a, const BoxCollider& b) {
  return distance(a.bounds(), b.bounds());
}

}  // namespace kv
