#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"

// The live components of the classes the match asks about every frame
// (shots, special attacks, bonus lives), kept as they wake and as they are
// destroyed, so that the bot and the modes list them without scanning the
// world or casting. Each list is in the order its components woke (for
// objects made from templates, the order they were made).
//
// A class joins by calling Add(this) in awake() and Remove(this) in
// on_destroy(); the engine calls on_destroy() exactly when awake() ran.
class TypeIndex : public kv::Service {
 public:
  struct Listed {
    kv::Component* item = nullptr;
    std::uint64_t order = 0;  // rises with every Add, across all lists
  };

  // A list read as T pointers.
  template <class T>
  class View {
   public:
    explicit View(const std::vector<Listed>* list) : list_(list) {}
    std::size_t size() const { return list_ == nullptr ? 0 : list_->size(); }
    bool empty() const { return size() == 0; }
    T* operator[](std::size_t i) const { return static_cast<T*>((*list_)[i].item); }
    std::uint64_t order(std::size_t i) const { return (*list_)[i].order; }

   private:
    const std::vector<Listed>* list_;
  };

  // The index of a world, made on first use.
  static TypeIndex& Of(kv::World& world);

  template <class T>
  void Add(T* item) {
    std::vector<Listed>& list = ListOf(IdOf<T>());
    list.push_back({item, ++order_});
  }
  template <class T>
  void Remove(T* item) {
    std::vector<Listed>& list = ListOf(IdOf<T>());
    // NOTE: erased in place, not swapped, so the list keeps its order.
    auto it = std::find_if(list.begin(), list.end(), [item](const Listed& l) { return l.item == item; });
    if (it != list.end()) list.erase(it);
  }
  template <class T>
  View<T> All() const {
    const int id = IdOf<T>();
    return View<T>(id < static_cast<int>(lists_.size()) ? &lists_[static_cast<std::size_t>(id)] : nullptr);
  }
  template <class T>
  std::size_t Count() const {
    return All<T>().size();
  }

 private:
  static int NextId();
  template <class T>
  static int IdOf() {
    static const int id = NextId();
    return id;
  }
  std::vector<Listed>& ListOf(int id) {
    if (id >= static_cast<int>(lists_.size())) lists_.resize(static_cast<std::size_t>(id) + 1);
    return lists_[static_cast<std::size_t>(id)];
  }

  std::vector<std::vector<Listed>> lists_;
  std::uint64_t order_ = 0;
};
