#pragma once
// The two ticket boards held in memory, so a place costs O(log n) at any
// rank instead of a COUNT(*) that grows with the rank. Built in bulk from
// one scan of the database at start and kept in step with every write.
//
// Sized for millions of players: a player is one fixed record of 64 bytes
// (names in a shared arena, the tag only as a 64-bit hash), and each board
// is a counted B+ tree of 4-byte record numbers ordered through the records.
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv::backend {

// Board order: more tickets first; on equal tickets whoever reached the total
// first (earlier `at`), then the older player record.
struct BoardKey {
  std::int64_t tickets = 0;
  std::int64_t at = 0;
  std::int64_t id = 0;
};

bool board_order(const BoardKey& a, const BoardKey& b);

struct BoardRow {
  std::string name;
  std::int64_t tickets = 0;
  bool solo = true;
};

// What an own-place request needs of one player, named or not.
struct PlayerScores {
  std::int64_t id = 0;
  BoardKey all_time;
  BoardKey weekly;
  std::int64_t weekly_epoch = 0;  // the week `weekly` belongs to
};

// What the boards keep of a player.
struct PlayerState {
  std::int64_t id = 0;
  std::string_view name;  // empty: not ranked
  bool solo = true;
  std::int64_t tickets = 0, tickets_at = 0;
  std::int64_t weekly_tickets = 0, weekly_at = 0, weekly_epoch = 0;
  // Order of the writes (0: none). Writes of one player may report out of
  // order; the boards keep the latest.
  std::uint32_t seq = 0;
};

// Both boards and every player's scores by tag, behind one reader-writer
// lock; an own-place request then needs no database read. Named players are
// ranked: on the all-time board always, on the weekly board when their
// count belongs to the current week.
class Boards {
 public:
  enum class Kind { all_time, weekly };

  Boards();
  ~Boards();

  // At start, before anyone reads: add every player once (any order), then
  // finish_loading builds both boards and the tag index at once.
  void reserve(std::size_t players);
  void load(std::string_view tag, const PlayerState& player);
  void finish_loading(std::int64_t week);

  // The player's record after a write (ignored when an earlier one than
  // the boards hold); `week` is the current week.
  void update(std::string_view tag, const PlayerState& player, std::int64_t week);
  // A new week: the weekly board holds the named players whose count is of `week`.
  void start_week(std::int64_t week);

  std::optional<PlayerScores> scores_of(std::string_view tag) const;
  std::vector<BoardRow> top(Kind kind, std::size_t n) const;
  // The 1-based place of `key`: one more than the entries ranked above it.
  std::size_t place_of(Kind kind, const BoardKey& key) const;
  std::size_t size(Kind kind) const;
  std::size_t players() const;

  class Tree;
  struct Record;

 private:
  std::uint32_t find_or_add(std::uint64_t hash, std::int64_t id);
  std::uint32_t add(std::uint64_t hash, std::int64_t id);
  std::uint32_t find(std::uint64_t hash, std::int64_t id) const;
  void grow_index();
  void index_loaded();  // the records loaded since the last add
  std::uint32_t store_name(std::string_view name);
  void rank(std::uint32_t slot, std::int64_t week);
  void unrank(std::uint32_t slot);
  void sort_ranked(std::vector<std::uint32_t>& slots, bool weekly) const;
  Tree& board(Kind kind) const { return kind == Kind::all_time ? *all_time_ : *weekly_; }

  mutable std::shared_mutex mutex_;
  std::uint64_t seed_;
  std::vector<Record> records_;
  std::vector<std::uint32_t> index_;  // open addressing by tag hash: record + 1, 0 = free
  std::size_t indexed_ = 0;           // records_[0, indexed_) are in index_
  std::vector<char> names_;           // each: one length byte, then the name
  std::unique_ptr<Tree> all_time_, weekly_;
};

}  // namespace kv::backend
