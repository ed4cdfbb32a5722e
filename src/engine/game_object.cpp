/*
 * Keeps the scene tree consistent: parent and child links, sibling order and the cached
 * active_in_hierarchy_ flag. Activating, reparenting and attaching all end by refreshing enabled
 * states, which can run component callbacks, so links and flags are settled before that step.
 * Children are plain pointers; an object owns only its components.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/world.h"

namespace kv {

GameObject::~GameObject() = default;

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_hierarchy_state(parent_ == nullptr || parent_->active_in_hierarchy_);
}

void GameObject::refresh_hierarchy_state(bool parent_active) {
  const bool now = parent_active && active_self_;
  // A child's state depends only on this flag and its own, so an unchanged flag ends the walk.
  // Hiding a child of a hidden parent changes just active_self_.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  // Index loops: a callback may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!now) world().stop_routines_of(c);
    c->refresh_enabled_state();
  }
  // Passes the member, not `now`, because a callback may have switched this object again
  // meanwhile.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_hierarchy_state(active_in_hierarchy_);
}

void GameObject::detach_from_parent() {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  // Must be taken while the old parent is still linked, since it includes that parent's transform.
  const glm::mat4 world_matrix = transform_.local_to_world();
  detach_from_parent();
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (keep_world) {
    const glm::mat4 local = parent_ != nullptr ? glm::inverse(parent_->transform_.local_to_world()) * world_matrix
                                               : world_matrix;
    transform_.local_position_ = glm::vec3(local[3]);
    // The columns are the scaled axes: a first column of (0, 2, 0) gives scale.x 2 and the axis
    // (0, 1, 0). A zero scale divides by 1 below, which avoids NaN.
    const glm::vec3 scale{glm::length(glm::vec3{local[0]}), glm::length(glm::vec3{local[1]}),
                          glm::length(glm::vec3{local[2]})};
    transform_.local_scale_ = scale;
    const glm::mat3 rot{glm::vec3{local[0]} / (scale.x != 0 ? scale.x : 1.0f),
                        glm::vec3{local[1]} / (scale.y != 0 ? scale.y : 1.0f),
                        glm::vec3{local[2]} / (scale.z != 0 ? scale.z : 1.0f)};
    transform_.local_rotation_ = glm::normalize(glm::quat_cast(rot));
  }
  transform_.dirty_ = false;
  transform_.mark_dirty();
  refresh_hierarchy_state(parent_ == nullptr || parent_->active_in_hierarchy_);
}

int GameObject::sibling_index() const {
  if (parent_ == nullptr) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::set_sibling_index(int index) {
  if (parent_ == nullptr) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the limit is the number of other siblings: with three children,
  // index 5 becomes 2, the end. set_as_last_sibling() relies on this.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

GameObject* GameObject::find_child(std::string_view name) const {
  for (GameObject* child : children_)
    if (child->name_ == name) return child;
  // Runs only when no direct child matches, so a direct child wins over a deeper one under an
  // earlier sibling.
  for (GameObject* child : children_)
    if (GameObject* found = child->find_child(name)) return found;
  return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component, detail::ComponentClass* cls) {
  Component* c = component.get();
  // The back pointers come first because world() and the enable step below work on a component
  // that must already know its object.
  c->game_object_ = this;
  c->class_ = cls;
  c->transform_ = &transform_;
  components_.push_back(std::move(component));
  world().component_attached(c);
  c->refresh_enabled_state();
}

}  // namespace kv
