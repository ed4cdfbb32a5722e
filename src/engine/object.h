#pragma once

#include <cstdint>

namespace kv {

class World;

// A slot index plus the generation of the object that held the slot, so a
// handle to a destroyed object never resolves to whatever reuses its slot.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const Handle&) const = default;
};

// Common base of everything a Ref<T> can point at: game objects and components.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  World& world() const { return *world_; }
  Handle handle() const { return handle_; }
  // True from the destroy request until the end-of-frame flush removes it.
  bool is_destroying() const { return destroying_; }
  bool is_game_object() const { return is_game_object_; }

 private:
  friend class World;
  friend class GameObject;
  World* world_ = nullptr;
  Handle handle_{};
  bool destroying_ = false;
  bool is_game_object_ = false;
};

}  // namespace kv
