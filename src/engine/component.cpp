/*
 * Turns changes of a component's enabled flag and of its object's activity into lifecycle calls.
 * refresh_enabled_state() compares the wanted state with live_ and calls just the hook that is
 * missing. Awakes inside a build scope and first starts are queued on the World.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/world.h"

namespace kv {

Component::~Component() = default;

Transform& Component::transform() const { return game_object_->transform(); }

bool Component::is_active_and_enabled() const {
  return enabled_ && !dead_ && game_object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refresh_enabled_state();
}

void Component::refresh_enabled_state() {
  if (dead_) return;
  World& w = world();
  if (!awoken_ && game_object_->active_in_hierarchy()) {
    if (w.building()) {
      w.queue_awake(this);
      return;
    }
    awoken_ = true;
    if (!claim_instance()) {
      dead_ = true;
      w.destroy(game_object_);
      return;
    }
    awake();
    if (dead_) return;
  }
  const bool want = awoken_ && enabled_ && game_object_->active_in_hierarchy() && !is_destroying();
  if (want && !live_) {
    // Recorded before the hook runs, so a hook that toggles the component re-enters with live_
    // already correct and is not called twice.
    live_ = true;
    on_enable();
    if (!started_ && live_) w.queue_start(this);
  } else if (!want && live_) {
    live_ = false;
    on_disable();
  }
}

RoutineHandle Component::start_routine(Routine routine) { return world().start_routine(this, std::move(routine)); }
void Component::stop_routine(RoutineHandle handle) { world().stop_routine(handle); }
void Component::stop_all_routines() { world().stop_routines_of(this); }

}  // namespace kv
