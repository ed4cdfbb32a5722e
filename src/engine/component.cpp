#include "engine/component.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/game_object.h"
#include "engine/world.h"

namespace kv {

namespace detail {

namespace {
int g_query_ids = 0;
}  // namespace

void ComponentClass::remember(int query, std::int32_t offset) {
  const auto at = static_cast<std::size_t>(query);
  if (at >= offsets.size()) offsets.resize(at + 1, kUnknown);
  offsets[at] = offset;
}

int next_query_id() { return g_query_ids++; }

ComponentClass* class_of(const std::type_info& type) {
  static std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> classes;
  auto& entry = classes[std::type_index(type)];
  if (!entry) entry = std::make_unique<ComponentClass>();
  return entry.get();
}

}  // namespace detail

Component::~Component() = default;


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
