#pragma once

#include <type_traits>

#include "engine/object.h"

namespace kv {

// A weak handle to a game object or component. It reads as empty once the
// object has been destroyed (after the end-of-frame flush), and never points
// at an object that later reuses the same slot.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit from a pointer reads naturally
    if (object != nullptr) {
      table_ = static_cast<const Object*>(object)->handle_table();
      handle_ = static_cast<const Object*>(object)->handle();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (table_ == nullptr) return nullptr;
    return static_cast<T*>(table_->resolve(handle_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { table_ = nullptr; handle_ = {}; }

 private:
  const HandleTable* table_ = nullptr;
  Handle handle_{};
};

}  // namespace kv
