#pragma once

#include <memory>

#include "engine/store.h"
#include "engine/world.h"

namespace kv {

// Hooks a Store into a world's frame: what a frame wrote is committed at its
// end. A world without one gets an in-memory store on first use, so unit
// tests of game code need no file.
class StoreService : public Service {
 public:
  explicit StoreService(std::unique_ptr<Store> store) : store_(std::move(store)) {}

  Store& store() { return *store_; }
  void end_frame(World&) override { store_->end_frame(); }

  static Store& Of(World& world) {
    if (auto* s = world.service<StoreService>()) return s->store();
    return world.add_service(std::make_unique<StoreService>(Store::in_memory())).store();
  }

 private:
  std::unique_ptr<Store> store_;
};

}  // namespace kv
