#pragma once
// The boards of one process, built at start from one scan of the database.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "board_store.h"

namespace kv::backend {

class MemoryBoards final : public BoardStore {
 public:
  void load(DatabasePool& pool, std::int64_t week) override;
  bool shared() const override { return false; }
  bool in_memory() const override { return true; }
  void update(std::string_view tag, const PlayerState& player, std::int64_t week) override;
  void start_week(std::int64_t week) override;
  bool knows(std::string_view tag) override { return boards_.scores_of(tag).has_value(); }
  std::optional<OwnPlace> own_place(std::string_view tag, Kind kind, std::int64_t week) override;
  std::size_t place_of(Kind kind, const BoardKey& key) override;
  std::vector<BoardRow> top(Kind kind, std::size_t n) override;
  std::size_t size(Kind kind) override;
  std::int64_t next_at(std::int64_t now_seconds) override;
  bool take_raise(std::int64_t key, const RaiseLimit& limit, std::int64_t now_seconds) override;
  std::string describe() const override { return "boards in memory"; }

 private:
  struct Bucket {
    double tokens;
    std::int64_t at;
  };
  Boards boards_;
  std::atomic<std::int64_t> last_at_{0};
  std::mutex raise_mutex_;
  std::unordered_map<std::int64_t, Bucket> raise_buckets_;
};

// The key of a player on the weekly board when its count is not of this week.
inline BoardKey not_this_week(std::int64_t id) { return BoardKey{0, INT64_MAX, id}; }

}  // namespace kv::backend
