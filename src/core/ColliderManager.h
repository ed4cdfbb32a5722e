#pragma once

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
    std::vector<Entry>& entries = GetColliders();
    std::size_t i = 0;
    while (i < entries.size()) {
      kv::BoxCollider* other = Has(teams, entries[i].team) ? entries[i].box.get() : nullptr;
      if (other == nullptr || !bounds.intersects(other->bounds())) {
        ++i;
        continue;
      }
      const Entry entry = entries[i];
      visit(*other, entry);
      i = After(i, other);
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

 private:
  // Where a walk goes on after visiting `visited` at position i.
  std::size_t After(std::size_t i, const kv::BoxCollider* visited) const;
};
