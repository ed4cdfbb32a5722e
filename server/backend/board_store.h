#pragma once
// Where the ticket boards live: in this process (one server per database),
// or in Redis, shared by every node on one PostgreSQL database. The moments
// that order equal totals and the per-player raise allowance live with them,
// so that both hold across nodes as well.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "leaderboard_index.h"

namespace kv::backend {

struct OwnPlace {
  std::size_t place = 0;  // 1-based
  std::int64_t tickets = 0;
};

struct RaiseLimit {
  double burst = 30;
  double per_minute = 30;
};

class BoardStore {
 public:
  using Kind = Boards::Kind;
  virtual ~BoardStore() = default;

  // At start: fills the boards from the database, or, when they are shared,
  // only when they are missing.
  virtual void load(DatabasePool& pool, std::int64_t week) = 0;
  // About once a second. Shared boards lost with their store are rebuilt.
  virtual void check(DatabasePool& /*pool*/, std::int64_t /*week*/) {}

  // Shared boards are written inside the player's transaction, after its row
  // is locked, so every node publishes one player's writes in the order the
  // database took them. Boards of this process are written after the commit.
  virtual bool shared() const = 0;
  // Whether an event loop may read the boards without waiting on anything.
  virtual bool in_memory() const = 0;

  virtual void update(std::string_view tag, const PlayerState& player, std::int64_t week) = 0;
  virtual void start_week(std::int64_t week) = 0;

  // Whether the boards hold a record of the player (named or not).
  virtual bool knows(std::string_view tag) = 0;
  // The place and count of a player the boards know; none for one they do not.
  virtual std::optional<OwnPlace> own_place(std::string_view tag, Kind kind, std::int64_t week) = 0;
  // The place a player of `key` takes: one more than the entries above it.
  virtual std::size_t place_of(Kind kind, const BoardKey& key) = 0;
  virtual std::vector<BoardRow> top(Kind kind, std::size_t n) = 0;
  virtual std::size_t size(Kind kind) = 0;

  // A moment (microseconds) for a newly reached total: later than every one
  // handed out before, so equal totals keep the order in which they were reached.
  virtual std::int64_t next_at(std::int64_t now_seconds) = 0;
  // Takes one raise from the player's allowance (`key` tells the all-time
  // and the weekly one apart); false when none is left.
  virtual bool take_raise(std::int64_t key, const RaiseLimit& limit, std::int64_t now_seconds) = 0;

  // Empty when healthy, else what is wrong (for the health answer).
  virtual std::string health() { return {}; }
  virtual std::string describe() const = 0;
};

}  // namespace kv::backend
