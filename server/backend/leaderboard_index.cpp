/*
 * Ranks players on two boards in memory and answers for top lists and places. Each Leaderboard
 * pairs an ordered tree, which counts places, with a map from id to the key now in the tree; both
 * must change together. Boards adds names and per-tag scores and guards everything with one lock,
 * shared for reads and exclusive for writes. A player needs a card before a score can enter a
 * board.
 */
#include "leaderboard_index.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <mutex>

namespace kv::backend {

namespace {

struct KeyOrder {
  bool operator()(const BoardKey& a, const BoardKey& b) const {
    if (a.tickets != b.tickets) return a.tickets > b.tickets;
    if (a.at != b.at) return a.at < b.at;
    // The id makes keys of different players distinct, so the tree does not drop one of two equal
    // scores as a duplicate.
    return a.id < b.id;
  }
};

using Tree = __gnu_pbds::tree<BoardKey, __gnu_pbds::null_type, KeyOrder, __gnu_pbds::rb_tree_tag,
                              __gnu_pbds::tree_order_statistics_node_update>;

}  // namespace

struct Leaderboard::Impl {
  Tree tree;
  std::unordered_map<std::int64_t, BoardKey> keys;
};

// Impl is complete only in this file, so the special members are defined here. A moved-from board
// has a null impl_ and may only be destroyed or assigned to.
Leaderboard::Leaderboard() : impl_(std::make_unique<Impl>()) {}
Leaderboard::~Leaderboard() = default;
Leaderboard::Leaderboard(Leaderboard&&) noexcept = default;
Leaderboard& Leaderboard::operator=(Leaderboard&&) noexcept = default;

void Leaderboard::upsert(const BoardKey& key) {
  auto it = impl_->keys.find(key.id);
  if (it != impl_->keys.end()) {
    // The tree finds entries by their full key, so the old key must be erased before it is
    // overwritten; otherwise the player would be listed twice.
    impl_->tree.erase(it->second);
    it->second = key;
  } else {
    impl_->keys.emplace(key.id, key);
  }
  impl_->tree.insert(key);
}

void Leaderboard::erase(std::int64_t id) {
  auto it = impl_->keys.find(id);
  if (it == impl_->keys.end()) return;
  impl_->tree.erase(it->second);
  impl_->keys.erase(it);
}

void Leaderboard::clear() {
  impl_->tree.clear();
  impl_->keys.clear();
}

std::size_t Leaderboard::size() const { return impl_->keys.size(); }

bool Leaderboard::contains(std::int64_t id) const { return impl_->keys.count(id) != 0; }

// The key need not be in the tree: on a board with 50, 40 and 30 tickets, a key with 35 gets place
// 3.
std::size_t Leaderboard::place_of(const BoardKey& key) const { return impl_->tree.order_of_key(key) + 1; }

std::vector<BoardKey> Leaderboard::top(std::size_t n) const {
  std::vector<BoardKey> out;
  for (auto it = impl_->tree.begin(); it != impl_->tree.end() && out.size() < n; ++it) out.push_back(*it);
  return out;
}

void Boards::set_scores(const std::string& tag, const PlayerScores& scores) {
  std::unique_lock lock(mutex_);
  scores_[tag] = scores;
}

std::optional<PlayerScores> Boards::scores_of(const std::string& tag) const {
  std::shared_lock lock(mutex_);
  const auto it = scores_.find(tag);
  if (it == scores_.end()) return std::nullopt;
  return it->second;
}

// Removing a card leaves scores_ alone, so scores_of still answers for a player without a name. A
// rename keeps the board entries.
void Boards::set_card(std::int64_t id, const std::string& name, bool solo) {
  std::unique_lock lock(mutex_);
  if (name.empty()) {
    auto it = cards_.find(id);
    if (it == cards_.end()) return;
    cards_.erase(it);
    all_time_.erase(id);
    weekly_.erase(id);
    return;
  }
  Card& card = cards_[id];
  card.name = name;
  card.solo = solo;
}

void Boards::set_score(Kind kind, const BoardKey& key) {
  std::unique_lock lock(mutex_);
  if (cards_.count(key.id)) board(kind).upsert(key);
}

void Boards::remove_score(Kind kind, std::int64_t id) {
  std::unique_lock lock(mutex_);
  board(kind).erase(id);
}

void Boards::clear(Kind kind) {
  std::unique_lock lock(mutex_);
  board(kind).clear();
}

std::vector<BoardRow> Boards::top(Kind kind, std::size_t n) const {
  std::shared_lock lock(mutex_);
  std::vector<BoardRow> rows;
  // Keys and cards are read under the same lock, so a name and its rank belong to one state.
  for (const auto& key : board(kind).top(n)) {
    const auto it = cards_.find(key.id);
    if (it == cards_.end()) continue;
    rows.push_back({it->second.name, key.tickets, it->second.solo});
  }
  return rows;
}

std::size_t Boards::place_of(Kind kind, const BoardKey& key) const {
  std::shared_lock lock(mutex_);
  return board(kind).place_of(key);
}

std::size_t Boards::size(Kind kind) const {
  std::shared_lock lock(mutex_);
  return board(kind).size();
}

}  // namespace kv::backend
