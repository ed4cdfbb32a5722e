/*
 * Runs one game world: it owns the objects, steps their components frame by frame, and carries out
 * destruction and scene changes at fixed points. Objects and components remember their index in
 * the world's lists, so removal nulls an entry instead of shifting the others, and compact()
 * closes the holes later. Destruction requests are queued as handles and worked off after the
 * update, routine and late-update passes. Builders run inside a BuildScope that holds back awake
 * until the object is complete; components then pass through the start queue before their first
 * update.
 */
#include "engine/world.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {
// Shared by the whole process, so a class has the same id in every world.
int g_singleton_ids = 0;
}  // namespace

World::World() {
  // Sized once so steady frames never grow these.
  components_.reserve(4096);
  start_queue_.reserve(256);
  scratch_.reserve(256);
  destroy_queue_.reserve(256);
}

World::~World() {
  // Makes this world current while the scene is torn down, so callbacks that look up
  // World::current() find it. The scene goes before the services, which on_destroy() may still
  // use.
  Scope scope(*this);
  clear_scene();
  routines_.clear();
  // Later services may lean on earlier ones; release them newest first.
  while (!services_.empty()) {
    std::unique_ptr<Service> last = std::move(services_.back());
    services_.pop_back();
    // The slot is cleared before the service is destroyed, so a lookup from its destructor yields
    // null while the earlier services can still be found.
    for (Service*& slot : service_slots_)
      if (slot == last.get()) slot = nullptr;
    last.reset();
  }
}

std::size_t World::next_service_id() {
  static std::size_t ids = 0;
  return ids++;
}

void World::put_service(Service*& slot, std::unique_ptr<Service> service) {
  // A second service of a class replaces the first in its place in the order.
  if (slot != nullptr)
    for (auto& owned : services_)
      if (owned.get() == slot) {
        // The slot changes first: the assignment below destroys the old service, and a lookup at
        // that moment already finds the new one.
        slot = service.get();
        owned = std::move(service);
        return;
      }
  slot = service.get();
  services_.push_back(std::move(service));
}

// Saves the previous world before replacing it, so scopes nest as long as they close in reverse
// order.
World::Scope::Scope(World& world) : previous_(current_) { current_ = &world; }
World::Scope::~Scope() { current_ = previous_; }

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.building_depth_; }

World::BuildScope::~BuildScope() {
  if (--world_.building_depth_ > 0) return;
  // Components may create more objects in awake(); those run in this loop too.
  for (std::size_t i = 0; i < world_.pending_awake_.size(); ++i) {
    Component* c = world_.pending_awake_[i];
    // forget_component() nulls the entry of a component destroyed while it waited.
    if (c == nullptr) continue;
    c->awake_queued_ = false;
    c->refresh_enabled_state();
  }
  world_.pending_awake_.clear();
}

int World::next_singleton_type_id() { return g_singleton_ids++; }

void World::set_singleton(int type_id, Component* component) {
  // Grows the table to fit the id: id 5 with two entries present resizes it to six.
  if (static_cast<std::size_t>(type_id) >= singletons_.size()) singletons_.resize(static_cast<std::size_t>(type_id) + 1);
  singletons_[static_cast<std::size_t>(type_id)] = Ref<Component>(component);
}

// ---- handles

Handle World::register_object(Object* object) {
  auto& entries = handles_.entries_;
  std::uint32_t index;
  // Reuses the slot freed last. Its generation was raised on release, so handles to the former
  // occupant no longer match.
  if (!handles_.free_.empty()) {
    index = handles_.free_.back();
    handles_.free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(entries.size());
    entries.emplace_back();
  }
  entries[index].object = object;
  object->world_ = this;
  object->handles_ = &handles_;
  object->handle_ = Handle{index, entries[index].generation};
  return object->handle_;
}

void World::unregister_object(Object* object) {
  const Handle h = object->handle_;
  auto& entries = handles_.entries_;
  // Leaves the table alone for an object that was not registered or was already unregistered; a
  // second call must not free the slot twice or take it from its next occupant.
  if (h.generation == 0 || h.index >= entries.size() || entries[h.index].object != object) return;
  HandleTable::Entry& e = entries[h.index];
  e.object = nullptr;
  // Generation 0 marks an unregistered object in the check above, so a counter that wraps goes on
  // at 1.
  if (++e.generation == 0) e.generation = 1;
  handles_.free_.push_back(h.index);
  handles_.touch();
}

// ---- objects

GameObject* World::create_object(std::string name, GameObject* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = object.get();
  register_object(raw);
  // The index the push below will give it; destroy_now() uses it to free the object without a
  // search.
  raw->object_slot_ = static_cast<std::uint32_t>(objects_.size());
  objects_.push_back(std::move(object));
  if (parent != nullptr) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    raw->active_in_hierarchy_ = parent->active_in_hierarchy_;
  }
  return raw;
}

void World::component_attached(Component* component) {
  register_object(component);
  component->update_slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(component);
}

void World::queue_start(Component* component) {
  if (component->start_queued_) return;
  // The flag keeps a component from being queued twice, and tells forget_component() that
  // start_slot_ is valid.
  component->start_queued_ = true;
  component->start_slot_ = static_cast<std::uint32_t>(start_queue_.size());
  start_queue_.push_back(component);
}

void World::queue_awake(Component* component) {
  if (component->awake_queued_) return;
  component->awake_queued_ = true;
  component->awake_slot_ = static_cast<std::uint32_t>(pending_awake_.size());
  pending_awake_.push_back(component);
}

void World::destroy(GameObject* object) {
  if (object == nullptr || object->destroying_) return;
  // Mark the subtree now so lookups and get_component skip it this frame.
  std::vector<GameObject*>& stack = object_scratch_;
  // The scratch stack is shared to save allocations; this call pops only what it pushed above
  // base.
  const std::size_t base = stack.size();
  stack.push_back(object);
  while (stack.size() > base) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroying_ = true;
    for (GameObject* child : o->children_) stack.push_back(child);
  }
  // Queues the top object alone, since destroy_now() gathers the descendants itself.
  destroy_queue_.push_back(object->handle_);
}

void World::destroy(Component* component) {
  if (component == nullptr || component->destroying_) return;
  component->destroying_ = true;
  destroy_queue_.push_back(component->handle_);
}

GameObject* World::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && o->active_in_hierarchy_ && !o->destroying_ && o->name_ == name) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && o->active_in_hierarchy_ && !o->destroying_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

// Takes inactive objects and those awaiting destruction too, unlike find().
std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && o->parent_ == nullptr) out.push_back(o.get());
  return out;
}

void World::flush_destroyed() {
  // on_destroy() may request more destruction; keep going until none is left.
  for (std::size_t i = 0; i < destroy_queue_.size(); ++i) {
    Object* target = resolve(destroy_queue_[i]);
    // Something queued may already be gone: if an object and then its component are requested, the
    // object takes the component with it and the second handle resolves to null.
    if (target == nullptr) continue;
    if (target->is_game_object_) {
      destroy_now(static_cast<GameObject*>(target));
    } else {
      destroy_component_now(static_cast<Component*>(target));
    }
  }
  destroy_queue_.clear();
  compact();
}

void World::compact() {
  // Compacts when holes make up more than half and number at least 64: of 200 places, 100 holes
  // stay but 101 are closed. Erasing keeps the update order, and the slots must be renumbered or
  // later removals would null the wrong entry.
  if (component_holes_ * 2 > components_.size() && component_holes_ >= 64) {
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->update_slot_ = static_cast<std::uint32_t>(i);
    component_holes_ = 0;
  }
  if (object_holes_ * 2 > objects_.size() && object_holes_ >= 64) {
    std::erase(objects_, nullptr);
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->object_slot_ = static_cast<std::uint32_t>(i);
    object_holes_ = 0;
  }
}

void World::forget_component(Component* c) {
  stop_routines_of(c);  // on_destroy may have started one
  components_[c->update_slot_] = nullptr;
  ++component_holes_;
  // Nulled rather than erased, because erasing would shift the slots of the other queued
  // components and upset a loop now walking the queue.
  if (c->start_queued_) start_queue_[c->start_slot_] = nullptr;
  if (c->awake_queued_) pending_awake_[c->awake_slot_] = nullptr;
  c->start_queued_ = false;
  c->awake_queued_ = false;
  unregister_object(c);
}

void World::destroy_component_now(Component* c) {
  stop_routines_of(c);
  if (c->live_) {
    // Cleared before the callback, so code run from on_disable() already sees the component as not
    // live.
    c->live_ = false;
    c->on_disable();
  }
  if (c->awoken_ && !c->dead_) c->on_destroy();
  forget_component(c);
  // Must come last: the erase drops the object's hold on c, while forget_component() still reads
  // its slots.
  auto& list = c->game_object_->components_;
  list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
}

void World::destroy_now(GameObject* object) {
  // Depth-first: disable everything of the subtree, then on_destroy, then free.
  // Index loops throughout: the callbacks may add components.
  std::vector<GameObject*>& subtree = subtree_scratch_;
  const std::size_t base = subtree.size();
  subtree.push_back(object);
  // Appending while walking lists parents ahead of their children, level by level: A with children
  // B and C, and D under B, gives A, B, C, D.
  for (std::size_t i = base; i < subtree.size(); ++i)
    for (GameObject* child : subtree[i]->children_) subtree.push_back(child);
  const std::size_t end = subtree.size();

  for (std::size_t k = base; k < end; ++k) {
    GameObject* o = subtree[k];
    o->destroying_ = true;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroying_ = true;
      stop_routines_of(c);
      if (c->live_) {
        c->live_ = false;
        c->on_disable();
      }
    }
  }
  // A separate pass, so on_destroy() runs when the whole subtree is disabled but still in memory.
  for (std::size_t k = base; k < end; ++k) {
    GameObject* o = subtree[k];
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_ && !c->dead_) c->on_destroy();
    }
  }

  // The top object alone has a parent that survives and must drop it from its children.
  object->detach_from_parent();
  for (std::size_t k = base; k < end; ++k) {
    GameObject* o = subtree[k];
    for (std::size_t i = 0; i < o->components_.size(); ++i) forget_component(o->components_[i].get());
    unregister_object(o);
  }
  // Free children before parents so no destructor sees a dangling parent.
  for (std::size_t k = end; k-- > base;) {
    GameObject* o = subtree[k];
    o->children_.clear();
    o->parent_ = nullptr;
    objects_[o->object_slot_].reset();
    ++object_holes_;
  }
  // Gives the shared list back as it was found, in case an outer call is using it.
  subtree.resize(base);
}

void World::clear_scene() {
  // Routines go before the objects because release_routine() writes to the owner's count. None may
  // be running here, as a coroutine can be destroyed only while suspended.
  for (auto& state : routines_) {
    release_routine(*state);
    state->finished = true;
  }
  routines_.clear();
  for (const auto& o : objects_)
    if (o && o->parent_ == nullptr) {
      o->destroying_ = false;  // let destroy() mark and queue it
      // A root that was already queued now appears twice; its second handle resolves to null and
      // is skipped.
      destroy_queue_.push_back(o->handle_);
    }
  const bool was_in_frame = in_frame_;
  in_frame_ = true;
  flush_destroyed();
  in_frame_ = was_in_frame;
  for (Component* c : start_queue_)
    if (c != nullptr) c->start_queued_ = false;
  start_queue_.clear();
}

// ---- templates and scenes

void World::register_template(std::string name, TemplateBuilder builder) { templates_[std::move(name)] = std::move(builder); }

bool World::has_template(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject* World::instantiate(std::string_view name, GameObject* parent) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    std::fprintf(stderr, "korvane: no object template named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    return nullptr;
  }
  GameObject* object;
  {
    // If this is the outermost scope, awake runs at its closing brace, after the naming; inside
    // another scope it waits for that one.
    BuildScope scope(*this);
    object = it->second(*this, parent);
    if (object != nullptr) object->set_name(std::string(name) + "(Clone)");
  }
  return object;
}

GameObject* World::instantiate(std::string_view name, GameObject* parent, const glm::vec3& position,
                               const glm::quat& rotation) {
  auto it = templates_.find(name);
  // Hands an unknown name to the other overload, which reports it and returns null.
  if (it == templates_.end()) return instantiate(name, parent);
  GameObject* object;
  {
    BuildScope scope(*this);
    object = it->second(*this, parent);
    if (object != nullptr) {
      object->set_name(std::string(name) + "(Clone)");
      // World-space pose, set before the scope closes so awake already sees it.
      object->transform().set_position(position);
      object->transform().set_rotation(rotation);
    }
  }
  return object;
}

void World::register_scene(int index, SceneBuilder builder) { scenes_[index] = std::move(builder); }

// Only notes the index; the last request of a frame wins, and a negative index loads nothing.
void World::load_scene(int index) { pending_scene_ = index; }

void World::load_scene_now(int index) {
  Scope scope(*this);
  clear_scene();
  scene_index_ = index;
  ++scene_loads_;
  auto it = scenes_.find(index);
  // By now the old scene is gone and the index changed, so an unknown scene leaves the world
  // empty.
  if (it == scenes_.end()) {
    std::fprintf(stderr, "korvane: no scene %d\n", index);
    return;
  }
  // Declared after the world scope and so closed before it: the new components wake while this
  // world is current.
  BuildScope build(*this);
  it->second(*this);
}

// ---- routines

RoutineHandle World::start_routine(const Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = next_routine_id_++;
  state->world = this;
  state->owner = owner;
  if (owner != nullptr) ++const_cast<Component*>(owner)->routine_count_;
  state->root = h;
  // resume() continues the leaf and release_routine() destroys the root; at the start they are the
  // same coroutine.
  state->leaf = h;
  h.promise().state = state.get();
  RoutineState& s = *state;
  routines_.push_back(std::move(state));
  const RoutineHandle handle{s.id};
  // Runs the routine at once up to its first wait. It may start others and grow routines_, but s
  // stays valid because the state lives on the heap.
  resume(s);
  return handle;
}

void World::resume(RoutineState& state) {
  state.running = true;
  state.wait = WaitKind::None;
  state.leaf.resume();
  state.running = false;
  // A routine stopped while running is only flagged; its frame can be destroyed here, once control
  // has come back.
  if ((state.finished || state.cancelled) && state.root) {
    release_routine(state);
    state.finished = true;
  }
}

void World::release_routine(RoutineState& state) {
  // A cleared root marks a released routine, so a repeated call can't destroy the frame or lower
  // the owner's count twice.
  if (!state.root) return;
  state.root.destroy();
  state.root = {};
  if (state.owner != nullptr) --const_cast<Component*>(static_cast<const Component*>(state.owner))->routine_count_;
  state.owner = nullptr;
}

void World::stop_routine(RoutineHandle handle) {
  if (!handle) return;
  for (auto& s : routines_) {
    if (s->id != handle.id || s->finished) continue;
    if (s->running) {
      s->cancelled = true;
    } else {
      release_routine(*s);
      s->finished = true;
    }
    return;
  }
}

void World::stop_routines_of(const Component* owner) {
  if (owner == nullptr || owner->routine_count_ == 0) return;
  for (auto& s : routines_) {
    if (s->owner != owner || s->finished) continue;
    if (s->running) {
      // It ends when it next returns to the scheduler; by then its owner may
      // be gone, so it no longer counts as the owner's.
      s->cancelled = true;
      --const_cast<Component*>(owner)->routine_count_;
      s->owner = nullptr;
    } else {
      release_routine(*s);
      s->finished = true;
    }
    // Ends the scan once the owner's last routine is dealt with.
    if (owner->routine_count_ == 0) return;
  }
}

std::size_t World::routine_count() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->finished; }));
}

void World::run_routines() {
  const std::size_t count = routines_.size();  // routines started in this phase wait for the next
  for (std::size_t i = 0; i < count; ++i) {
    RoutineState& s = *routines_[i];
    if (s.finished || s.running) continue;
    // Keeps a routine from resuming twice in a frame: with s.frame at 10 it goes on in frame 11 at
    // the earliest.
    if (time_.frame_count <= s.frame) continue;
    bool ready = false;
    switch (s.wait) {
      // Scaled waits stand still while time_scale is 0; real-time waits go on.
      case WaitKind::Scaled: ready = time_.time >= s.until; break;
      case WaitKind::Realtime: ready = time_.unscaled_time >= s.until; break;
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Until: ready = !s.predicate || s.predicate(); break;
      case WaitKind::None: ready = false; break;
    }
    if (ready) resume(s);
  }
  // Finished states are removed after the loop, so its indices hold even when routines stop one
  // another.
  std::erase_if(routines_, [](const auto& s) { return s->finished && !s->running; });
}

// ---- the frame

void World::run_starts() {
  // Walks by index because start() may queue more components, which then start in this same pass.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i];
    if (c == nullptr) continue;
    c->start_queued_ = false;
    // A component disabled before its turn is dropped without starting; with its flag cleared it
    // can be queued again.
    if (c->started_ || !c->live_) continue;
    c->started_ = true;
    c->start();
  }
  start_queue_.clear();
}

void World::step(float unscaled_delta_seconds) {
  Scope scope(*this);
  in_frame_ = true;
  // A stall of 2 seconds counts as 1/3 by default, and at time_scale 0.5 adds 1/6 to the game
  // clock. Negative input counts as 0.
  float dt = std::clamp(unscaled_delta_seconds, 0.0f, time_.maximum_delta_time);
  time_.unscaled_delta_time = dt;
  time_.delta_time = dt * time_.time_scale;
  time_.time += time_.delta_time;
  time_.unscaled_time += dt;
  ++time_.frame_count;

  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->poll(*this);

  run_starts();
  // Components created during update() start next frame; index loop on purpose.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c != nullptr && c->started_ && c->live_) c->update();
  }
  run_routines();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c != nullptr && c->started_ && c->live_) c->late_update();
  }

  // Runs after the component passes, so objects destroyed during them stay in memory until here.
  flush_destroyed();
  if (pending_scene_ >= 0) {
    const int index = pending_scene_;
    // Cleared before loading, so a request made while the new scene wakes is kept for the next
    // frame.
    pending_scene_ = -1;
    in_frame_ = false;
    load_scene_now(index);
    in_frame_ = true;
  }
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->end_frame(*this);
  in_frame_ = false;
}

}  // namespace kv
