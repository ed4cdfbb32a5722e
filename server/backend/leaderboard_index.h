#pragma once
// The two ticket boards held in memory as order-statistic trees, so a place
// costs O(log n) at any rank instead of a COUNT(*) that grows with the rank.
// Rebuilt from the database at start and kept in step with every write.
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::backend {

// Board order: more tickets first; on equal tickets whoever reached the total
// first (earlier `at`), then the older player record.
struct BoardKey {
  std::int64_t tickets = 0;
  std::int64_t at = 0;
  std::int64_t id = 0;
};

class Leaderboard {
 public:
  Leaderboard();
  ~Leaderboard();
  Leaderboard(Leaderboard&&) noexcept;
  Leaderboard& operator=(Leaderboard&&) noexcept;

  void upsert(const BoardKey& key);
  void erase(std::int64_t id);
  void clear();
  std::size_t size() const;
  bool contains(std::int64_t id) const;
  // The 1-based place of `key`: one more than the entries ranked above it.
  std::size_t place_of(const BoardKey& key) const;
  std::vector<BoardKey> top(std::size_t n) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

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

// Both boards, the public card (name, solo flag) of every ranked player and
// the scores of every player by tag, behind one reader-writer lock; an
// own-place request then needs no database read.
class Boards {
 public:
  enum class Kind { all_time, weekly };

  void set_scores(const std::string& tag, const PlayerScores& scores);
  std::optional<PlayerScores> scores_of(const std::string& tag) const;

  // Named players only are ranked; `name` empty removes the player from both.
  void set_card(std::int64_t id, const std::string& name, bool solo);
  // Ignored for a player without a card; whoever names a player sets its
  // scores right after its card.
  void set_score(Kind kind, const BoardKey& key);
  void remove_score(Kind kind, std::int64_t id);
  void clear(Kind kind);

  std::vector<BoardRow> top(Kind kind, std::size_t n) const;
  std::size_t place_of(Kind kind, const BoardKey& key) const;
  std::size_t size(Kind kind) const;

 private:
  struct Card {
    std::string name;
    bool solo = true;
  };
  const Leaderboard& board(Kind kind) const { return kind == Kind::all_time ? all_time_ : weekly_; }
  Leaderboard& board(Kind kind) { return kind == Kind::all_time ? all_time_ : weekly_; }

  mutable std::shared_mutex mutex_;
  Leaderboard all_time_;
  Leaderboard weekly_;
  std::unordered_map<std::int64_t, Card> cards_;
  std::unordered_map<std::string, PlayerScores> scores_;
};

}  // namespace kv::backend
