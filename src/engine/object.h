#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class World;

// A slot index plus the generation of the object that held the slot, so a
// handle to a destroyed object never resolves to whatever reuses its slot.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const Handle&) const = default;
};

class Object;

// The slots behind the handles of one world. A slot's generation is never 0,
// so a default handle never resolves.
class HandleTable {
 public:
  Object* resolve(Handle handle) const {
    if (handle.index >= entries_.size()) return nullptr;
    const Entry& e = entries_[handle.index];
    return e.generation == handle.generation ? e.object : nullptr;
  }
  // Changes whenever an object leaves the table or a watched transform's
  // world matrix goes stale (Transform::watch): a cache of raw pointers and
  // world boxes compares this one number instead of checking each entry.
  std::uint32_t epoch() const { return epoch_; }
  void touch() const { ++epoch_; }

 private:
  friend class World;
  struct Entry {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  mutable std::uint32_t epoch_ = 0;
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
  const HandleTable* handle_table() const { return handles_; }
  // True from the destroy request until the end-of-frame flush removes it.
  bool is_destroying() const { return destroying_; }
  bool is_game_object() const { return is_game_object_; }

 private:
  friend class World;
  friend class GameObject;
  World* world_ = nullptr;
  const HandleTable* handles_ = nullptr;
  Handle handle_{};
  bool destroying_ = false;
  bool is_game_object_ = false;
};

}  // namespace kv
