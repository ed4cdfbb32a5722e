#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace kv {

// The scene-singleton convention of every manager: the first live instance of
// a class in a world registers itself as Instance(); a later one destroys its
// own object at creation and does nothing else. The reference is never
// cleared by hand: once its object is destroyed it reads as empty, so the
// next scene's instance registers itself.
//
//   class BossManager : public kv::SceneSingleton<BossManager> { ... };
//   class BossFightManager : public kv::SceneSingleton<BossFightManager, GameMode> { ... };
template <class T, class Base = Component>
class SceneSingleton : public Base {
 public:
  // The current world's instance, or null.
  static T* Instance() {
    World* world = World::current();
    return world == nullptr ? nullptr : InstanceIn(*world);
  }
  static T* InstanceIn(const World& world) { return static_cast<T*>(world.singleton(type_id())); }

 protected:
  bool claim_instance() override {
    World& w = this->world();
    Component* existing = w.singleton(type_id());
    if (existing != nullptr && existing != this) return false;
    w.set_singleton(type_id(), this);
    return true;
  }

 private:
  static int type_id() {
    static const int id = World::next_singleton_type_id();
    return id;
  }
};

}  // namespace kv
