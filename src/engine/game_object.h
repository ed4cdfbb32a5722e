#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace kv {

// A node of the scene: name, tag, active flag, parent and ordered children,
// a transform and components. Created and destroyed only through the World.
class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const {
    // Lengths first: most tags asked about differ in length from the tag held.
    if (tag_.size() != tag.size()) return false;
    // Tags are short; a byte loop beats a call to memcmp.
    for (std::size_t i = 0; i < tag.size(); ++i)
      if (tag_[i] != tag[i]) return false;
    return true;
  }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  // Keeps the local transform unless keep_world is set.
  void set_parent(GameObject* parent, bool keep_world = false);
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t child_count() const { return children_.size(); }
  // Throws std::out_of_range when i is not below child_count().
  GameObject* child(std::size_t i) const { return children_.at(i); }
  int sibling_index() const;
  void set_sibling_index(int index);
  // The huge index is clamped to the end of the list by set_sibling_index.
  void set_as_last_sibling() { set_sibling_index(static_cast<int>(1u << 30)); }
  // Depth-first search of the subtree below this object (not itself).
  GameObject* find_child(std::string_view name) const;

  template <class T, class... Args>
  T* add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned), detail::class_for<T>());
    return raw;
  }
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (!c->is_destroying())
        if (T* t = c->template as<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (auto* t = get_component<T>()) return t;
    for (GameObject* child : children_) {
      if (!include_inactive && !child->active_self_) continue;
      if (auto* t = child->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    for (const auto& c : components_)
      if (T* t = c->template as<T>()) out.push_back(t);
    for (GameObject* child : children_)
      if (include_inactive || child->active_self_) child->get_components_in_children(out, include_inactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  GameObject(std::string name) : name_(std::move(name)), transform_(*this) { is_game_object_ = true; }

  void attach(std::unique_ptr<Component> component, detail::ComponentClass* cls);
  void refresh_hierarchy_state(bool parent_active);
  void detach_from_parent();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t object_slot_ = 0;  // in the world's creation-order list
  Transform transform_;
};

// Defined here because it needs the complete GameObject, which component.h comes before.
template <class T>
T* Component::get_component() const {
  return game_object_->get_component<T>();
}

// Shows or hides an object held by handle; nothing when it is gone.
inline void set_active(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->set_active(active);
}

}  // namespace kv
