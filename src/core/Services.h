#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/world.h"

// The reactions one subsystem needs from another (music, tickets, adverts,
// seasonal events...) are small interfaces. The component that implements
// one provides itself when it comes alive and withdraws when it is
// destroyed, so a scene reload replaces the answer instead of stacking a new
// one on the old, and a caller never learns which class answers. Callers get
// null while nothing of the scene answers (a test world, a tool scene).
//
//   class MusicManager : ..., public SoundPlayer {
//     void awake() override { Services::Provide<SoundPlayer>(*this, *this); }
//     void on_destroy() override { Services::Withdraw<SoundPlayer>(*this, *this); }
//   };
//   if (SoundPlayer* sound = Services::Find<SoundPlayer>(world())) sound->PlaySound("sfx_upgrade");
class Services {
 public:
  template <class I>
  static I* Find(const kv::World& world) {
    const Slot<I>* slot = world.service<Slot<I>>();
    return slot == nullptr ? nullptr : slot->get();
  }
  template <class I>
  static void Provide(kv::Component& owner, I& impl) {
    kv::World& world = owner.world();
    Slot<I>* slot = world.service<Slot<I>>();
    if (slot == nullptr) slot = &world.add_service(std::make_unique<Slot<I>>());
    slot->owner = &owner;
    slot->impl = &impl;
  }
  // Only the implementer that is registered withdraws it; a refused second
  // instance never touches the first one's registration.
  template <class I>
  static void Withdraw(kv::Component& owner, I& impl) {
    Slot<I>* slot = owner.world().service<Slot<I>>();
    if (slot == nullptr || slot->impl != &impl) return;
    slot->owner.reset();
    slot->impl = nullptr;
  }

 private:
  template <class I>
  struct Slot final : kv::Service {
    // NOTE: the owner's handle guards the raw pointer, so an implementer
    // destroyed without withdrawing still reads as absent.
    I* get() const { return owner ? impl : nullptr; }
    kv::Ref<kv::Component> owner;
    I* impl = nullptr;
  };
};
