#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kv {

class GameObject;

// Position, rotation and scale of a game object relative to its parent. The
// world transform composes the parents'; drawing projects it orthographically
// onto the x-y plane, so a turn about the y axis narrows a sprite.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& game_object() const { return *owner_; }

  const glm::vec3& local_position() const { return local_position_; }
  const glm::quat& local_rotation() const { return local_rotation_; }
  const glm::vec3& local_scale() const { return local_scale_; }
  void set_local_position(const glm::vec3& p) {
    if (p == local_position_) return;
    local_position_ = p;
    mark_dirty();
  }
  void set_local_position(const glm::vec2& p) { set_local_position(glm::vec3(p, local_position_.z)); }
  void set_local_rotation(const glm::quat& q);
  void set_local_scale(const glm::vec3& s);
  void set_local_scale(float s) { set_local_scale(glm::vec3(s)); }

  // Euler angles in degrees, applied z first, then x, then y.
  glm::vec3 local_euler() const;
  void set_local_euler(const glm::vec3& degrees);
  // Rotation about z only, in degrees; the common case in a 2-D arena.
  void set_local_angle(float degrees);

  glm::vec3 position() const;  // world
  void set_position(const glm::vec3& world);
  void set_position(const glm::vec2& world) { set_position(glm::vec3(world, position().z)); }
  glm::quat rotation() const;  // world
  void set_rotation(const glm::quat& world);
  glm::vec3 euler() const;     // world, degrees
  glm::vec3 lossy_scale() const;

  const glm::mat4& local_to_world() const {
    if (dirty_) recompute();
    return world_matrix_;
  }
  // Changes every time the world matrix does; lets a cache of something
  // derived from it (collider bounds) tell whether it is still good.
  std::uint32_t world_version() const {
    if (dirty_) recompute();
    return world_version_;
  }
  glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
  glm::vec3 transform_point(const glm::vec3& local) const;
  glm::vec3 inverse_transform_point(const glm::vec3& world) const;

  // Directions of the local axes in world space.
  glm::vec3 up() const;
  glm::vec3 right() const;

  // A watched transform touches its world's handle table (HandleTable::epoch)
  // whenever its world matrix goes stale, its own move or a parent's. Counted,
  // so two watchers may share one transform.
  void watch();
  void unwatch() {
    if (watchers_ > 0) --watchers_;
  }
  bool watched() const { return watchers_ > 0; }

  static glm::quat euler_to_quat(const glm::vec3& degrees);
  static glm::vec3 quat_to_euler(const glm::quat& q);

 private:
  friend class GameObject;
  void mark_dirty() {
    // A dirty node's subtree is dirty already.
    if (!dirty_) mark_subtree_dirty();
  }
  void mark_subtree_dirty();
  void touch_table() const;
  void recompute() const;

  // What a move or a turn touches comes first, in one cache line.
  GameObject* owner_;
  mutable bool dirty_ = true;
  std::uint16_t watchers_ = 0;
  mutable std::uint32_t world_version_ = 0;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  mutable glm::mat4 world_matrix_{1.0f};
};

}  // namespace kv
