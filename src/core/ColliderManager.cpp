/*
 * Keeps the list of boxes that can be hit and a parallel array, hot_, of their bounds and teams,
 * which the walks scan instead of the boxes. A change to the list sets stale_, while a watched
 * transform that moves or an object that leaves shifts the epoch; either makes the next Sync call
 * Refresh, which rebuilds the array and renews the watches. Indices of hot_ and entityColliders
 * must match, so an empty entry gets a blank slot and is not left out.
 */
#include "core/ColliderManager.h"

#include <algorithm>

#include "core/Damagable.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"

// A null box keeps the defaults, Team::Other and no receiver. The receiver is looked up only here,
// so a Damagable added to the object later is not noticed.
ColliderManager::Entry::Entry(kv::BoxCollider* coll, Team givenTeam) : box(coll) {
  if (coll == nullptr) return;
  team = givenTeam != Team::None ? givenTeam : TeamOfBody(coll->game_object());
  receiver = coll->get_component<Damagable>();
}

void ColliderManager::awake() {
  // Entries listed twice by the scene count once.
  std::vector<Entry> unique;
  // The first entry of a box wins, together with its team.
  for (const Entry& entry : entityColliders)
    if (std::none_of(unique.begin(), unique.end(), [&](const Entry& e) { return e.box == entry.box; }))
      unique.push_back(entry);
  entityColliders = std::move(unique);
  entityColliders.reserve(64);
  hot_.reserve(64);
  watched_.reserve(64);
  stale_ = true;
}

void ColliderManager::on_destroy() { Unwatch(); }

void ColliderManager::AddCollider(kv::BoxCollider* coll, Team team) {
  if (coll == nullptr) return;
  for (const Entry& entry : entityColliders)
    if (entry.get() == coll) return;
  entityColliders.emplace_back(coll, team);
  stale_ = true;
}

void ColliderManager::RemoveCollider(kv::BoxCollider* coll) {
  if (coll == nullptr) return;
  auto it = std::find_if(entityColliders.begin(), entityColliders.end(),
                         [coll](const Entry& entry) { return entry.get() == coll; });
  if (it != entityColliders.end()) entityColliders.erase(it);
  stale_ = true;
}

std::vector<ColliderManager::Entry>& ColliderManager::GetColliders() {
  // The countdown is shared with ForEachHit, so walks and calls of this method together bring on
  // the purge.
  if (--clearCounter <= 0) Purge();
  return entityColliders;
}

void ColliderManager::Purge() {
  // Erasing shifts the later entries, which breaks the index match with hot_.
  if (std::erase_if(entityColliders, [](const Entry& entry) { return !entry; }) > 0) stale_ = true;
  clearCounter = 100;
}

void ColliderManager::Unwatch() {
  // Goes by watched_ and not by the list, because a box already taken off the list still has a
  // watch to release.
  for (const kv::Ref<kv::BoxCollider>& ref : watched_)
    if (kv::BoxCollider* box = ref.get()) box->transform().unwatch();
  watched_.clear();
}

void ColliderManager::Refresh() {
  // Rare: a registered box moved, something left the world, or the list
  // changed. Watching anew keeps the watched set the listed one, however the
  // list was changed.
  Unwatch();
  hot_.assign(entityColliders.size(), Hot{});
  for (std::size_t i = 0; i < entityColliders.size(); ++i) {
    kv::BoxCollider* box = entityColliders[i].get();
    if (box == nullptr) continue;
    hot_[i] = {box->bounds(), entityColliders[i].team, box};
    box->transform().watch();
    watched_.emplace_back(box);
  }
  taken_from_ = entityColliders.data();
  epoch_ = Epoch();  // after the watches, which move it
  stale_ = false;
}

std::size_t ColliderManager::After(std::size_t i, const kv::BoxCollider* visited) const {
  // With boxes A, B, C, a visit to B that removes A moves B to 0, so the search returns 1, where C
  // now stands. If B itself leaves, i stays 1, which is C again.
  if (i < entityColliders.size() && entityColliders[i].get() == visited) return i + 1;
  for (std::size_t j = 0; j < entityColliders.size(); ++j)
    if (entityColliders[j].get() == visited) return j + 1;
  return i;  // it left: the next box now stands where it stood
}

bool ColliderManager::BlocksStep(float x, float w, float s) const {
  const kv::GameObject* right = rightWall.get();
  const kv::GameObject* left = leftWall.get();
  // A right wall at 500 with wallWidth 30 stops the ship's edge at 470: from x 440 with width 50,
  // a step of 5 just fits and a step of 6 is blocked. A missing wall blocks nothing.
  if (right != nullptr && x + s + w / 2.0f > right->transform().local_position().x - wallWidth) return true;
  if (left != nullptr && x + s - w / 2.0f < left->transform().local_position().x + wallWidth) return true;
  return false;
}
