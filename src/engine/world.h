#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace kv {

class World;

// A platform facility that lives as long as its world (store, input, HTTP,
// room client, mixer, draw registry...). The world calls the hooks once per
// frame on the main thread.
class Service {
 public:
  virtual ~Service() = default;
  // After input, before components start: deliver asynchronous completions.
  virtual void poll(World&) {}
  // After destruction and scene loads: commit what the frame changed.
  virtual void end_frame(World&) {}
};

// The live objects of a world in creation order. Iterates like the vector of
// owners it wraps, skipping the places of objects destroyed since the list
// was last compacted.
class ObjectList {
 public:
  using Slots = std::vector<std::unique_ptr<GameObject>>;
  class iterator {
   public:
    using value_type = std::unique_ptr<GameObject>;
    using reference = const value_type&;
    using pointer = const value_type*;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    iterator() = default;
    iterator(Slots::const_iterator at, Slots::const_iterator end) : at_(at), end_(end) { skip(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return &*at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void skip() {
      while (at_ != end_ && *at_ == nullptr) ++at_;
    }
    Slots::const_iterator at_{}, end_{};
  };
  ObjectList(const Slots& slots, std::size_t live) : slots_(&slots), live_(live) {}
  iterator begin() const { return {slots_->begin(), slots_->end()}; }
  iterator end() const { return {slots_->end(), slots_->end()}; }
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

 private:
  const Slots* slots_;
  std::size_t live_;
};

using SceneBuilder = std::function<void(World&)>;
// Builds a template's object under a parent; the world names the copy.
using TemplateBuilder = std::function<GameObject*(World&, GameObject* parent)>;

// One running game: its scene of objects, time, random numbers, scene
// singletons and services. Several worlds may live in one process (two
// devices in a test); Instance() lookups resolve through World::current().
//
// One frame, step(dt):
//   time → services poll → start new components → update (creation order)
//   → resume timed routines → late_update → flush destroy requests
//   → load a requested scene → services end_frame.
// Drawing happens after step() and reads the world without changing it.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world whose frame is running, or the one made current by a Scope.
  static World* current() { return current_; }
  class Scope {
   public:
    explicit Scope(World& world);
    ~Scope();
   private:
    World* previous_;
  };

  void step(float unscaled_delta_seconds);

  // ---- objects
  GameObject* create_object(std::string name, GameObject* parent = nullptr);
  // Requests destruction at the end of the frame (the whole subtree).
  void destroy(GameObject* object);
  void destroy(Component* component);
  // First active object with this name, in creation order.
  GameObject* find(std::string_view name) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  std::size_t object_count() const { return objects_.size() - object_holes_; }
  std::size_t component_count() const { return components_.size() - component_holes_; }
  ObjectList objects() const { return {objects_, object_count()}; }
  // Objects without a parent, in creation order.
  std::vector<GameObject*> roots() const;

  // Objects created inside a build scope get awake() and on_enable() only
  // when the outermost scope closes, after the builder has set their fields,
  // as if the whole object had been copied at once. Scene and template
  // builders run inside one automatically.
  class BuildScope {
   public:
    explicit BuildScope(World& world);
    ~BuildScope();
   private:
    World& world_;
  };
  bool building() const { return building_depth_ > 0; }

  // ---- templates
  void register_template(std::string name, TemplateBuilder builder);
  bool has_template(std::string_view name) const;
  // Copies a template under parent; the copy is named name + "(Clone)".
  GameObject* instantiate(std::string_view name, GameObject* parent = nullptr);
  GameObject* instantiate(std::string_view name, GameObject* parent, const glm::vec3& position,
                          const glm::quat& rotation);

  // ---- scenes
  void register_scene(int index, SceneBuilder builder);
  // Carried out at the end of the frame: everything of the old scene is
  // destroyed, then the new scene's builder runs.
  void load_scene(int index);
  // Builds a scene right now; for start-up and tests, never inside a frame.
  void load_scene_now(int index);
  int scene_index() const { return scene_index_; }
  std::uint64_t scene_loads() const { return scene_loads_; }

  // ---- time and random
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }

  // ---- scene singletons, keyed by a per-class id
  Component* singleton(int type_id) const {
    if (type_id < 0 || static_cast<std::size_t>(type_id) >= singletons_.size()) return nullptr;
    Component* c = singletons_[static_cast<std::size_t>(type_id)].get();
    return c != nullptr && !c->dead_ ? c : nullptr;
  }
  void set_singleton(int type_id, Component* component);
  static int next_singleton_type_id();

  // ---- services
  template <class T>
  T* service() const {
    const std::size_t id = service_id<T>();
    return id < service_slots_.size() ? static_cast<T*>(service_slots_[id]) : nullptr;
  }
  template <class T>
  T& add_service(std::unique_ptr<T> service) {
    T& ref = *service;
    const std::size_t id = service_id<T>();
    if (id >= service_slots_.size()) service_slots_.resize(id + 1, nullptr);
    put_service(service_slots_[id], std::move(service));
    return ref;
  }

  // ---- routines (used by Component)
  RoutineHandle start_routine(const Component* owner, Routine routine);
  void stop_routine(RoutineHandle handle);
  void stop_routines_of(const Component* owner);
  std::size_t routine_count() const;

  // ---- quitting
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  Object* resolve(Handle handle) const { return handles_.resolve(handle); }

 private:
  friend class GameObject;
  friend class Component;

  static constinit inline thread_local World* current_ = nullptr;

  Handle register_object(Object* object);
  void unregister_object(Object* object);
  void component_attached(Component* component);
  void queue_start(Component* component);
  void queue_awake(Component* component);
  void run_starts();
  void run_routines();
  void flush_destroyed();
  void destroy_now(GameObject* object);
  void destroy_component_now(Component* component);
  void forget_component(Component* component);
  void compact();
  void release_routine(RoutineState& state);
  void clear_scene();
  void resume(RoutineState& state);

  Time time_;
  Random random_;

  // Slot table behind every Handle.
  HandleTable handles_;

  // Removal leaves a hole in these; they are compacted once holes outnumber
  // the living, so a removal costs the same however many objects there are.
  std::vector<std::unique_ptr<GameObject>> objects_;  // every object, creation order
  std::vector<Component*> components_;        // update order; null where removed
  std::size_t object_holes_ = 0;
  std::size_t component_holes_ = 0;
  std::vector<Component*> start_queue_;
  std::vector<Handle> destroy_queue_;
  std::vector<GameObject*> subtree_scratch_;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::uint64_t next_routine_id_ = 1;

  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::map<int, SceneBuilder> scenes_;
  int scene_index_ = -1;
  int pending_scene_ = -1;
  std::uint64_t scene_loads_ = 0;

  std::vector<Ref<Component>> singletons_;
  // A small number per service class, so service<T>() is an index.
  static std::size_t next_service_id();
  template <class T>
  static std::size_t service_id() {
    static const std::size_t id = next_service_id();
    return id;
  }
  void put_service(Service*& slot, std::unique_ptr<Service> service);
  std::vector<Service*> service_slots_;
  std::vector<std::unique_ptr<Service>> services_;  // in the order added
  int building_depth_ = 0;
  std::vector<Component*> pending_awake_;
  std::vector<Component*> scratch_;
  std::vector<GameObject*> object_scratch_;
  bool in_frame_ = false;
  bool quit_requested_ = false;
};

}  // namespace kv
