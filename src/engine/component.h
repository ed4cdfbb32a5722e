#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace kv {

class GameObject;
class Transform;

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
  Transform& transform() const;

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

  GameObject* game_object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;        // last reported on_enable without a matching on_disable
  bool start_queued_ = false;
  bool awake_queued_ = false;  // created inside a build scope, awake() pending
  bool dead_ = false;          // refused by claim_instance(); no lifecycle calls
};

}  // namespace kv
