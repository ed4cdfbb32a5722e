/*
 * Computes world matrices lazily from local position, rotation and scale. A setter that really
 * changes a value marks the object and its descendants dirty, and the next read through
 * local_to_world() rebuilds the matrix after bringing the parent's up to date. That order keeps
 * the rule mark_dirty() relies on: nothing below a dirty node is clean. The world-space setters
 * convert through the parent and end in the local setters, so they share this marking.
 */
#include "engine/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/game_object.h"

namespace kv {

void Transform::watch() {
  // The count stops at 65535; wrapping to 0 would make a watched transform look unwatched.
  if (watchers_ < UINT16_MAX) ++watchers_;
  touch_table();  // a new watcher has nothing cached yet
}

void Transform::touch_table() const {
  if (const HandleTable* table = owner_->handle_table()) table->touch();
}

void Transform::mark_subtree_dirty() {
  dirty_ = true;
  if (watchers_ > 0) touch_table();
  for (GameObject* child : owner_->children()) child->transform().mark_dirty();
}

void Transform::set_local_rotation(const glm::quat& q) {
  const glm::quat n = glm::normalize(q);
  if (n == local_rotation_) return;
  local_rotation_ = n;
  mark_dirty();
}

void Transform::set_local_angle(float degrees) {
  // One sine and cosine of the half angle, instead of the general product.
  const float half = glm::radians(degrees) * 0.5f;
  // The constructor takes w first, so 90 degrees gives w = z = 0.7071. The squares of sine and
  // cosine add up to 1, so no normalizing is needed.
  const glm::quat q{std::cos(half), 0.0f, 0.0f, std::sin(half)};
  if (q == local_rotation_) return;
  local_rotation_ = q;
  mark_dirty();
}

void Transform::set_local_scale(const glm::vec3& s) {
  if (s == local_scale_) return;
  local_scale_ = s;
  mark_dirty();
}

glm::quat Transform::euler_to_quat(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 Transform::quat_to_euler(const glm::quat& q) {
  // Inverse of euler_to_quat for the y-x-z product.
  const glm::mat3 m = glm::mat3_cast(q);
  // This matrix entry is minus the sine of x; rounding can push it just past 1, where asin would
  // give NaN.
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 or -90 degrees, y and z turn about the same axis and can't be told apart, so
    // y takes the whole turn: (90, 30, 10) comes back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    // Brings angles into 0 up to but not including 360: -30 becomes 330. A tiny negative value
    // plus 360 rounds to 360 itself, which the second test turns into 0.
    if (deg[i] < 0.0f) deg[i] += 360.0f;
    if (deg[i] >= 360.0f) deg[i] -= 360.0f;
  }
  return deg;
}

glm::vec3 Transform::local_euler() const { return quat_to_euler(local_rotation_); }
void Transform::set_local_euler(const glm::vec3& degrees) { set_local_rotation(euler_to_quat(degrees)); }

void Transform::recompute() const {
  // translate * rotate * scale, written out: the rotation's columns scaled,
  // the position as the last column.
  const glm::mat3 r = glm::mat3_cast(local_rotation_);
  glm::mat4 local;
  local[0] = glm::vec4(r[0] * local_scale_.x, 0.0f);
  local[1] = glm::vec4(r[1] * local_scale_.y, 0.0f);
  local[2] = glm::vec4(r[2] * local_scale_.z, 0.0f);
  local[3] = glm::vec4(local_position_, 1.0f);
  GameObject* parent = owner_->parent();
  world_matrix_ = parent != nullptr ? parent->transform().local_to_world() * local : local;
  dirty_ = false;
  ++world_version_;
}

glm::vec3 Transform::position() const { return glm::vec3(local_to_world()[3]); }

void Transform::set_position(const glm::vec3& world) {
  GameObject* parent = owner_->parent();
  // With a parent at (10, 0, 0) scaled by 2, world (14, 0, 0) becomes local (2, 0, 0).
  set_local_position(parent != nullptr ? parent->transform().inverse_transform_point(world) : world);
}

glm::quat Transform::rotation() const {
  GameObject* parent = owner_->parent();
  return parent != nullptr ? parent->transform().rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const glm::quat& world) {
  GameObject* parent = owner_->parent();
  set_local_rotation(parent != nullptr ? glm::inverse(parent->transform().rotation()) * world : world);
}

glm::vec3 Transform::euler() const { return quat_to_euler(rotation()); }

// Multiplies axis by axis and ignores rotations, so it is an approximation for a turned child of
// an unevenly scaled parent.
glm::vec3 Transform::lossy_scale() const {
  GameObject* parent = owner_->parent();
  return parent != nullptr ? parent->transform().lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::transform_point(const glm::vec3& local) const {
  return glm::vec3(local_to_world() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(local_to_world()) * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

}  // namespace kv
