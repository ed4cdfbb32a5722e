/*
 * Keeps the ticket boards of a single process and passes ranking work to `Boards`, which does its
 * own locking. Players are loaded in bulk, then each write and each new week is passed on. Two
 * things are kept here instead: a clock that never repeats a value, and a token bucket per key
 * that limits ticket raises.
 */
#include "memory_boards.h"

#include <algorithm>

namespace kv::backend {

void MemoryBoards::load(DatabasePool& pool, std::int64_t week) {
  // One scan straight into the records; the boards are then sorted and
  // built at once rather than a million inserts.
  pool.transact(false, [&](Transaction& tx) {
    const auto largest = tx.exec("SELECT COALESCE(MAX(id), 0) FROM players");
    // The largest id serves as the player count; gaps in the ids only reserve more than needed.
    boards_.reserve(static_cast<std::size_t>(largest.empty() ? 0 : largest[0].integer(0)));
    tx.scan("players",
            {"id", "name", "solo", "tickets", "tickets_at", "weekly_tickets", "weekly_at", "weekly_epoch", "tag"},
            [&](const SqlRowView& r) {
              boards_.load(r.text(8), {r.integer(0), r.text(1), r.integer(2) != 0, r.integer(3), r.integer(4),
                                       r.integer(5), r.integer(6), r.integer(7)});
            });
  });
  boards_.finish_loading(week);
}

void MemoryBoards::update(std::string_view tag, const PlayerState& player, std::int64_t week) {
  boards_.update(tag, player, week);
}

void MemoryBoards::start_week(std::int64_t week) { boards_.start_week(week); }

std::optional<OwnPlace> MemoryBoards::own_place(std::string_view tag, Kind kind, std::int64_t week) {
  const auto scores = boards_.scores_of(tag);
  if (!scores) return std::nullopt;
  BoardKey key = scores->all_time;
  // A count from another week is stale, so the player is placed with 0 tickets and the latest
  // possible time.
  if (kind == Kind::weekly) key = scores->weekly_epoch == week ? scores->weekly : not_this_week(scores->id);
  return OwnPlace{boards_.place_of(kind, key), key.tickets};
}

std::size_t MemoryBoards::place_of(Kind kind, const BoardKey& key) { return boards_.place_of(kind, key); }

std::vector<BoardRow> MemoryBoards::top(Kind kind, std::size_t n) { return boards_.top(kind, n); }

std::size_t MemoryBoards::size(Kind kind) { return boards_.size(kind); }

std::int64_t MemoryBoards::next_at(std::int64_t now_seconds) {
  const std::int64_t now = now_seconds * 1'000'000;
  std::int64_t last = last_at_.load();
  for (;;) {
    // Microseconds, strictly rising: two calls in second 5 give 5000000 and 5000001. A failed
    // exchange reloads `last` and tries again.
    const std::int64_t next = std::max(now, last + 1);
    if (last_at_.compare_exchange_weak(last, next)) return next;
  }
}

bool MemoryBoards::take_raise(std::int64_t key, const RaiseLimit& limit, std::int64_t now) {
  std::lock_guard lock(raise_mutex_);
  auto [it, fresh] = raise_buckets_.try_emplace(key, Bucket{limit.burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    // Refills by elapsed seconds up to the burst: 30 per minute over 4 seconds adds 2 tokens.
    b.tokens = std::min(limit.burst, b.tokens + static_cast<double>(now - b.at) * limit.per_minute / 60.0);
    b.at = now;
  }
  if (raise_buckets_.size() > 100000) {
    // Full buckets carry no information; drop them to bound the memory.
    for (auto i = raise_buckets_.begin(); i != raise_buckets_.end();) {
      // The current entry is spared because `b` still refers to it.
      i = (i->second.tokens >= limit.burst && i != it) ? raise_buckets_.erase(i) : std::next(i);
    }
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace kv::backend
