#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace kv {

class GameObject;
class Transform;

namespace detail {

// What get_component<T> knows about one concrete component class: where its
// T part sits, for every T asked of it so far. The first question about a
// class answers with a dynamic_cast; every later one reads this table. For a
// given most-derived class every base sits at a fixed offset, so the answer
// holds for all its objects. Game-thread only, like the world itself.
struct ComponentClass {
  static constexpr std::int32_t kUnknown = INT32_MIN;
  static constexpr std::int32_t kNotA = INT32_MIN + 1;
  std::vector<std::int32_t> offsets;  // by query id

  std::int32_t offset(int query) const {
    return static_cast<std::size_t>(query) < offsets.size() ? offsets[static_cast<std::size_t>(query)] : kUnknown;
  }
  void remember(int query, std::int32_t offset);
};

int next_query_id();
template <class T>
int query_id() {
  static const int id = next_query_id();
  return id;
}
ComponentClass* class_of(const std::type_info& type);
template <class T>
ComponentClass* class_for() {
  static ComponentClass* const cls = class_of(typeid(T));
  return cls;
}

}  // namespace detail

// Base of every behaviour attached to a game object.
//
// Lifecycle, in this order, each call at most once unless noted:
//   1. awake()       when the component exists and its object is active in the
//                    hierarchy: at add_component, or when the object is first
//                    activated. Scene singletons claim their Instance here.
//   2. on_enable()   right after awake(), and again each time the component
//                    becomes enabled and active in the hierarchy.
//   3. start()       at the start phase of the next frame, before its first
//                    update(); only while enabled and active.
//   4. update()      once per frame, in creation order, while enabled and active.
//      late_update() once per frame after every update() and after the timed
//                    routines have run.
//   5. on_disable()  each time it stops being enabled and active, including
//                    right before destruction.
//   6. on_destroy()  at the end-of-frame flush that removes it; only if
//                    awake() ran.
// A component added during a frame's update() starts in the next frame.
// Deactivating the object stops its timed routines; disabling only the
// component does not.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& game_object() const { return *game_object_; }
  Transform& transform() const { return *transform_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool is_active_and_enabled() const;

  // Timed routines owned by this component.
  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle handle);
  void stop_all_routines();

  // Convenience lookups on the owning object.
  template <class T> T* get_component() const;

  // This component as a T (a base or a sibling base of its class), or null;
  // what dynamic_cast<T*> answers, without RTTI after the first question.
  template <class T>
  T* as() {
    using U = std::remove_cv_t<T>;
    if (class_ == nullptr) return dynamic_cast<U*>(this);
    const int query = detail::query_id<U>();
    std::int32_t offset = class_->offset(query);
    if (offset == detail::ComponentClass::kUnknown) {
      U* cast = dynamic_cast<U*>(this);
      offset = cast == nullptr ? detail::ComponentClass::kNotA
                               : static_cast<std::int32_t>(reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(this));
      class_->remember(query, offset);
    }
    if (offset == detail::ComponentClass::kNotA) return nullptr;
    return reinterpret_cast<U*>(reinterpret_cast<char*>(this) + offset);
  }
  template <class T>
  const T* as() const {
    return const_cast<Component*>(this)->as<T>();
  }

 protected:
  Component() = default;

  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // Scene singletons refuse to come alive when another instance exists;
  // returning false destroys the whole object before awake().
  virtual bool claim_instance() { return true; }

 private:
  friend class World;
  friend class GameObject;

  void refresh_enabled_state();

  // The flags first: they fill the tail of Object, in the same cache line as
  // the pointers the update walk reads.
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;        // last reported on_enable without a matching on_disable
  bool start_queued_ = false;
  bool awake_queued_ = false;  // created inside a build scope, awake() pending
  bool dead_ = false;          // refused by claim_instance(); no lifecycle calls
  GameObject* game_object_ = nullptr;
  Transform* transform_ = nullptr;
  detail::ComponentClass* class_ = nullptr;  // set when attached
  // Slots in the world's lists, so removal touches only this component.
  std::uint32_t update_slot_ = 0;
  std::uint32_t start_slot_ = 0;
  std::uint32_t awake_slot_ = 0;
  std::uint32_t routine_count_ = 0;  // unfinished timed routines it owns
};

}  // namespace kv
