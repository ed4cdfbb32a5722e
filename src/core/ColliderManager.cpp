/*
 * Keeps a list of box collider references without duplicates, lends it out to be walked, and tests
 * sideways steps against the walls. Entries whose objects are gone stay in the list until a purge
 * in GetColliders, so the list can hold empty references.
 */
#include "core/ColliderManager.h"

#include <algorithm>

#include "engine/box_collider.h"
#include "engine/game_object.h"

void ColliderManager::awake() {
  // Entries listed twice by the scene count once.
  std::vector<Entry> unique;
  for (const Entry& entry : entityColliders)
    if (std::find(unique.begin(), unique.end(), entry) == unique.end()) unique.push_back(entry);
  entityColliders = std::move(unique);
  entityColliders.reserve(64);
}

void ColliderManager::AddCollider(kv::BoxCollider* coll) {
  if (coll == nullptr) return;
  for (const Entry& entry : entityColliders)
    if (entry.get() == coll) return;
  entityColliders.emplace_back(coll);
}

void ColliderManager::RemoveCollider(kv::BoxCollider* coll) {
  if (coll == nullptr) return;
  auto it = std::find_if(entityColliders.begin(), entityColliders.end(),
                         [coll](const Entry& entry) { return entry.get() == coll; });
  if (it != entityColliders.end()) entityColliders.erase(it);
}

std::vector<ColliderManager::Entry>& ColliderManager::GetColliders() {
  // The purge erases in place, so calling this again while walking the returned list can
  // invalidate the walk.
  if (--clearCounter > 0) return entityColliders;
  std::erase_if(entityColliders, [](const Entry& entry) { return !entry; });
  clearCounter = 100;
  return entityColliders;
}

bool ColliderManager::BlocksStep(float x, float w, float s) const {
  const kv::GameObject* right = rightWall.get();
  const kv::GameObject* left = leftWall.get();
  // With the wall at 400, wallWidth 30 and a ship 100 wide, the centre may reach 320 exactly;
  // beyond that the step is blocked. A missing wall blocks nothing.
  if (right != nullptr && x + s + w / 2.0f > right->transform().local_position().x - wallWidth) return true;
  if (left != nullptr && x + s - w / 2.0f < left->transform().local_position().x + wallWidth) return true;
  return false;
}
