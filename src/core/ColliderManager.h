#pragma once

#include <vector>

#include "engine/box_collider.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}

// The registry of everything that can be hit, and the two arena walls.
// Hitters walk the registry themselves each frame and test box overlap.
class ColliderManager : public kv::SceneSingleton<ColliderManager> {
 public:
  using Entry = kv::Ref<kv::BoxCollider>;

  std::vector<Entry> entityColliders;
  kv::Ref<kv::GameObject> leftWall;
  kv::Ref<kv::GameObject> rightWall;
  float wallWidth = 30.0f;
  int clearCounter = 100;

  void AddCollider(kv::BoxCollider* coll);
  void RemoveCollider(kv::BoxCollider* coll);
  // The registry itself, not a copy; every 100th call first purges the
  // entries whose objects are gone. Callers skip empty entries.
  std::vector<Entry>& GetColliders();

  // Whether a ship at local x with box width w may take the sideways step s.
  // A blocked step is not shortened: the ship stays where it is.
  bool BlocksStep(float x, float w, float s) const;

  // The overlap test every registry walker shares: bounding boxes in the
  // arena plane, touching edges included.
  static bool Overlaps(const kv::BoxCollider& a, const kv::BoxCollider& b) { return a.overlaps(b); }

 protected:
  void awake() override;
};
