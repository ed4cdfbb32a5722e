#pragma once

#include <cstdint>
#include <vector>

#include "core/Team.h"
#include "engine/box_collider.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}
class Damagable;

// The registry of everything that can be hit, and the two arena walls.
// Hitters ask it once per frame for the boxes of the teams they may touch
// that overlap their own (ForEachHit); nothing is allocated on that path.
class ColliderManager : public kv::SceneSingleton<ColliderManager> {
 public:
  // One registered box with what the walkers need to know of it, filled in
  // once when it registers: its team and the receiver of its hits.
  struct Entry {
    kv::Ref<kv::BoxCollider> box;
    Team team = Team::Other;
    kv::Ref<Damagable> receiver;

    Entry() = default;
    // The team comes from the box's object (TeamOfBody) unless given.
    Entry(kv::BoxCollider* coll, Team team = Team::None);  // NOLINT: scenes list boxes

    kv::BoxCollider* get() const { return box.get(); }
    explicit operator bool() const { return static_cast<bool>(box); }
  };

  // The scene may fill this before the registry wakes. Once walks have
  // begun, change it through AddCollider and RemoveCollider: the walks read a
  // copy of the boxes' bounds that notices a hand edit only when it changes
  // the list's length or storage.
  std::vector<Entry> entityColliders;
  kv::Ref<kv::GameObject> leftWall;
  kv::Ref<kv::GameObject> rightWall;
  float wallWidth = 30.0f;
  int clearCounter = 100;

  // Adds `coll` unless it is listed; its team comes from its object unless
  // given (bricks, barriers and other boxes that no tag names).
  void AddCollider(kv::BoxCollider* coll, Team team = Team::None);
  void RemoveCollider(kv::BoxCollider* coll);
  // The registry itself, not a copy; every 100th call first purges the
  // entries whose objects are gone. Callers skip empty entries.
  std::vector<Entry>& GetColliders();

  // Calls visit(box, entry) for every live registered box of one of `teams`
  // whose bounds overlap `bounds`, in registry order. A visit may take boxes
  // out of the registry (an exploding ship) or add some: the walk goes on
  // after the visited box wherever it now stands, so the box that slides
  // into its place is still visited. `entry` is a copy, valid whatever the
  // visit does.
  template <class Visit>
  void ForEachHit(const kv::Bounds& bounds, Teams teams, Visit&& visit) {
    if (--clearCounter <= 0) Purge();
    Sync();
    const Hot* hot = hot_.data();
    std::size_t count = hot_.size();
    std::size_t i = 0;
    while (i < count) {
      if (!Has(teams, hot[i].team) || !bounds.intersects(hot[i].bounds)) {
        ++i;
        continue;
      }
      kv::BoxCollider* other = hot[i].box;
      const Entry entry = entityColliders[i];
      visit(*other, entry);
      // Unless the list changed or something left, the visited box still
      // stands at i.
      i = Holds() ? i + 1 : After(i, other);
      Sync();
      hot = hot_.data();
      count = hot_.size();
    }
  }
  // Whether a ship at local x with box width w may take the sideways step s.
  // A blocked step is not shortened: the ship stays where it is.
  bool BlocksStep(float x, float w, float s) const;

  // The overlap test every registry walker shares: bounding boxes in the
  // arena plane, touching edges included.
  static bool Overlaps(const kv::BoxCollider& a, const kv::BoxCollider& b) { return a.overlaps(b); }

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  // What a walk reads of one registered box, side by side with the others:
  // its world box and its team. The store holds while the world's handle
  // epoch stands still (no object left, no registered box's transform went
  // stale, no box changed its size or offset) and the list is the one it was
  // taken from. An empty entry keeps Team::None, which no walk asks for.
  struct Hot {
    kv::Bounds bounds;
    Team team = Team::None;
    kv::BoxCollider* box = nullptr;
  };
  // Whether the store still stands for the list and the boxes' transforms.
  bool Holds() const {
    return !stale_ && epoch_ == Epoch() && hot_.size() == entityColliders.size() &&
           taken_from_ == entityColliders.data();
  }
  void Sync() {
    if (!Holds()) Refresh();
  }
  void Refresh();
  void Unwatch();
  std::uint32_t Epoch() const {
    const kv::HandleTable* table = handle_table();
    return table != nullptr ? table->epoch() : 0;
  }
  void Purge();

  // Where a walk goes on after visiting `visited` at position i.
  std::size_t After(std::size_t i, const kv::BoxCollider* visited) const;

  std::vector<Hot> hot_;
  // The boxes whose transforms this registry watches, to let go of them.
  std::vector<kv::Ref<kv::BoxCollider>> watched_;
  const Entry* taken_from_ = nullptr;
  std::uint32_t epoch_ = 0;
  bool stale_ = true;
};
