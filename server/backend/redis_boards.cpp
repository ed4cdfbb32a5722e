/*
 * Ranks players through byte-ordered text keys in Redis, with a hash of records beside the two
 * boards. sort_key and record_of lay out the text that the Lua scripts, rebuild, own_place and top
 * cut at fixed positions, so these must change together. Writes go to the primary; read sends
 * place and top queries to a replica and falls back to the primary on failure. load and check look
 * for the ready mark and call rebuild when it is missing, which fills private keys under a lock
 * and swaps them in. The current week is kept in Redis beside that mark, and the scripts compare
 * against it.
 */
#include "redis_boards.h"

#include <chrono>
#include <random>
#include <thread>

namespace kv::backend {

namespace {

constexpr std::int64_t largest = INT64_MAX;

// The fixed width makes byte order equal number order for values from zero up: 255 becomes
// 00000000000000ff. A negative value has its top bit set and would sort after them.
std::string hex16(std::int64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 15; i >= 0; --i, u >>= 4) out[static_cast<std::size_t>(i)] = digits[u & 15];
  return out;
}

// Reads just the first 16 characters, so a whole key or board member can be passed to get its
// leading number. Expects lowercase digits as hex16 writes them.
std::int64_t unhex16(std::string_view s) {
  std::uint64_t v = 0;
  for (char c : s.substr(0, 16)) v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return static_cast<std::int64_t>(v);
}

// The subtraction puts higher totals first: 5 tickets end in fa and 6 in f9, which sorts earlier.
// Equal totals go to the earlier moment, then to the lower id.
std::string sort_key(const BoardKey& k) { return hex16(largest - k.tickets) + hex16(k.at) + hex16(k.id); }

// The record kept by tag: the all-time key, the weekly key, the week of the
// weekly count, then the solo flag and the name that end both members. The
// scripts read it by these fixed offsets.
std::string record_of(const PlayerState& p) {
  // Counted from zero, the all-time key takes 0 to 47, the weekly key 48 to 95, the week 96 to
  // 111, the flag 112, and the name starts at 113. Lua counts from one, so its numbers for the
  // starts are one higher.
  std::string r = sort_key({p.tickets, p.tickets_at, p.id});
  r += sort_key({p.weekly_tickets, p.weekly_at, p.id});
  r += hex16(p.weekly_epoch);
  r += p.solo ? '1' : '0';
  r += p.name;
  return r;
}

// The count is part of a member's bytes, so the old members must be removed or the player would
// stand on a board twice. Weeks compare as fixed-width text, and a missing week reads as '', below
// any real one. A record of a newer week empties the weekly board first; one of an older week
// stays off it. Without a name (ARGV[3] is '0') the record is stored but joins neither board.
const char* update_script = R"lua(
local old = redis.call('HGET', KEYS[1], ARGV[1])
if old then
  local suffix = string.sub(old, 113)
  redis.call('ZREM', KEYS[2], string.sub(old, 1, 48) .. suffix)
  redis.call('ZREM', KEYS[3], string.sub(old, 49, 96) .. suffix)
end
local rec = ARGV[2]
redis.call('HSET', KEYS[1], ARGV[1], rec)
local cur = redis.call('HGET', KEYS[4], 'week') or ''
local week = string.sub(rec, 97, 112)
if week > cur then
  -- a node that has not seen the new week yet must not keep the old board
  redis.call('DEL', KEYS[3])
  redis.call('HSET', KEYS[4], 'week', week)
  cur = week
end
if ARGV[3] == '1' then
  local suffix = string.sub(rec, 113)
  redis.call('ZADD', KEYS[2], 0, string.sub(rec, 1, 48) .. suffix)
  if week == cur then redis.call('ZADD', KEYS[3], 0, string.sub(rec, 49, 96) .. suffix) end
end
return 1
)lua";

// The key lacks the flag and name, so it sorts just before the player's own member and the count
// covers those ahead. A record from another week is placed as zero tickets at the latest possible
// moment, keeping its id. An unknown tag gives false, which the client sees as nil.
const char* own_place_script = R"lua(
local rec = redis.call('HGET', KEYS[1], ARGV[1])
if not rec then return false end
local key
if ARGV[2] == '1' then
  local cur = redis.call('HGET', KEYS[3], 'week') or ''
  if string.sub(rec, 97, 112) == cur then
    key = string.sub(rec, 49, 96)
  else
    key = '7fffffffffffffff7fffffffffffffff' .. string.sub(rec, 81, 96)
  end
else
  key = string.sub(rec, 1, 48)
end
return {redis.call('ZLEXCOUNT', KEYS[2], '-', '(' .. key), key}
)lua";

// Moves the week forward and never back, so when several nodes call it for the same week, the
// first empties the board and the others change nothing.
const char* start_week_script = R"lua(
local cur = redis.call('HGET', KEYS[1], 'week') or ''
if ARGV[1] > cur then
  redis.call('DEL', KEYS[2])
  redis.call('HSET', KEYS[1], 'week', ARGV[1])
end
return 1
)lua";

// Each result is at least one above the last, even if the caller's clock stands still or goes
// back: after 5000000, asking with 5000000 gives 5000001. The %.0f format writes plain digits;
// Lua's default would use an exponent for numbers this large, and std::stoll would stop at it.
const char* next_at_script = R"lua(
local last = tonumber(redis.call('GET', KEYS[1]) or '0')
local n = math.max(tonumber(ARGV[1]), last + 1)
redis.call('SET', KEYS[1], string.format('%.0f', n))
return string.format('%.0f', n)
)lua";

// A token bucket per player, dropped by Redis once it would be full again.
const char* raise_script = R"lua(
local burst, rate, now = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
local b = redis.call('HMGET', KEYS[1], 'tokens', 'at')
local tokens = tonumber(b[1]) or burst
local at = tonumber(b[2]) or now
tokens = math.min(burst, tokens + math.max(0, now - at) * rate / 60)
local ok = 0
if tokens >= 1 then tokens = tokens - 1; ok = 1 end
redis.call('HSET', KEYS[1], 'tokens', tostring(tokens), 'at', ARGV[3])
redis.call('EXPIRE', KEYS[1], ARGV[4])
return ok
)lua";

// Compares the token first, because the lock may have expired and now belong to another node.
const char* unlock_script = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";

}  // namespace

RedisBoards::RedisBoards(std::shared_ptr<redis::Pool> redis, std::string prefix, Logger log,
                         std::vector<std::shared_ptr<redis::Pool>> replicas)
    : redis_(std::move(redis)), prefix_(std::move(prefix)), log_(std::move(log)) {
  for (auto& r : replicas) {
    // Replica holds atomics and cannot be moved, so each one lives on the heap behind a pointer.
    replicas_.push_back(std::make_unique<Replica>());
    replicas_.back()->pool = std::move(r);
  }
}

std::string RedisBoards::describe() const {
  std::string out = "boards in Redis at " + redis_->address().describe();
  for (std::size_t i = 0; i < replicas_.size(); ++i) {
    out += (i ? ", " : ", read from ") + replicas_[i]->pool->address().describe();
  }
  return out;
}

namespace {
std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
constexpr std::int64_t replica_retry_ms = 1000;
}  // namespace

// Takes the replicas in turn: with three of them and a counter of 4 the order is 1, 2, 0. Returns
// null when none may be used, which sends the read to the primary.
RedisBoards::Replica* RedisBoards::pick_replica() {
  const std::size_t n = replicas_.size();
  if (n == 0) return nullptr;
  const std::size_t start = next_replica_.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    Replica& r = *replicas_[(start + i) % n];
    // A read cannot clear this mark; check_replicas does so after a fresh look.
    if (r.unfit.load(std::memory_order_relaxed)) continue;
    if (!r.down.load(std::memory_order_relaxed)) return &r;
    // A failed replica is tried again by one request a second; the rest
    // keep going to the primary meanwhile.
    std::int64_t due = r.retry_at.load(std::memory_order_relaxed);
    const std::int64_t now = steady_ms();
    // Of several threads that find the retry due, one wins the exchange and makes the attempt. The
    // others see a changed time and go on to the next replica.
    if (now >= due && r.retry_at.compare_exchange_strong(due, now + replica_retry_ms)) return &r;
  }
  return nullptr;
}

// Puts off the next attempt at every failure, but logs just the change from up to down, so an
// outage does not fill the log.
void RedisBoards::mark_down(Replica& r, const std::string& why) {
  r.retry_at.store(steady_ms() + replica_retry_ms);
  if (!r.down.exchange(true)) {
    log_("the board replica " + r.pool->address().describe() + " failed (" + why +
         "): reading from the primary until it answers again");
  }
}

void RedisBoards::mark_up(Replica& r) {
  if (r.down.exchange(false)) log_("the board replica " + r.pool->address().describe() + " is reachable again");
}

void RedisBoards::check_replicas() {
  // A replica that lost its primary, or is still copying it, would answer
  // from a board that no longer moves or that is empty.
  for (auto& r : replicas_) {
    std::string unfit;
    try {
      const auto replies = r->pool->pipeline({{"INFO", "replication"}, {"HGET", key("meta"), "ready"}});
      const std::string& info = replies[0].text;
      if (info.find("role:slave") == std::string::npos) {
        unfit = "it is not a replica";
      } else if (info.find("master_link_status:up") == std::string::npos) {
        unfit = "its link to the primary is down";
      } else if (replies[1].text != "1") {
        unfit = "it does not hold the boards";
      }
      // Any answer proves the replica reachable, even one that makes it unfit; the two marks are
      // kept apart.
      mark_up(*r);
    } catch (const redis::RedisError& e) {
      mark_down(*r, e.what());
      // Without an answer there is nothing new to judge, so the unfit mark stays as it was.
      continue;
    }
    const std::string where = "the board replica " + r->pool->address().describe();
    // exchange returns the former value, so a line is logged when the state changes and not at
    // each check.
    if (!unfit.empty() && !r->unfit.exchange(true)) log_(where + " is left out: " + unfit);
    if (unfit.empty() && r->unfit.exchange(false)) log_(where + " serves reads again");
  }
}

// The body may run twice, first on a replica and then on the primary, so it must not change
// anything. The return type is deduced, so this definition has to stand before its callers.
template <typename F>
auto RedisBoards::read(F&& body) {
  if (Replica* r = pick_replica()) {
    try {
      auto result = body(*r->pool);
      mark_up(*r);
      return result;
    } catch (const redis::RedisError& e) {
      mark_down(*r, e.what());
    }
  }
  return body(*redis_);
}

// Asks the primary. rebuild sets the mark in the same transaction that puts the boards in place,
// so a half-built board does not count.
bool RedisBoards::present() {
  return redis_->run({"HGET", key("meta"), "ready"}).text == "1";
}

// Boards already in Redis are kept and just moved on to the given week, so a restart of one node
// does not cost a rebuild.
void RedisBoards::load(DatabasePool& pool, std::int64_t week) {
  if (present()) {
    start_week(week);
    log_("boards found in Redis (" + std::to_string(size(Kind::all_time)) + " ranked players)");
  } else {
    rebuild(pool, week);
  }
  check_replicas();
}

void RedisBoards::check(DatabasePool& pool, std::int64_t week) {
  check_replicas();
  if (!present()) {
    log_("the boards are missing from Redis: rebuilding them from the database");
    rebuild(pool, week);
  }
}

void RedisBoards::rebuild(DatabasePool& pool, std::int64_t week) {
  const std::string lock = key("lock:rebuild");
  // The token proves who holds the lock and also names the private keys below.
  std::string token = std::to_string(std::random_device{}()) + std::to_string(std::random_device{}());
  constexpr int lock_ms = 120000;
  // Another node building: wait for its result (or for its lock to expire).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * lock_ms);
  // SET with NX answers nil while the lock exists. The loop ends when this node gets the lock,
  // when another build is finished, or with an error after 3 * 120 = 360 seconds.
  while (redis_->run({"SET", lock, token, "NX", "PX", std::to_string(lock_ms)}).is_nil()) {
    if (present()) return;
    if (std::chrono::steady_clock::now() > give_up) throw redis::RedisError("the board rebuild lock stays taken");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Keys of this build alone: should the lock expire under a very long
  // build, a second builder cannot mix its rows into these.
  const std::string build = "build:" + token + ":";
  const std::string players = key(build + "players"), all = key(build + "all"), weekly = key(build + "week");
  try {
    // Another node may have finished and released the lock between the last look and taking it;
    // building again would be wasted.
    if (present()) {
      redis_->eval(unlock_script, {lock}, {token});
      return;
    }
    std::vector<redis::Command> batch;
    std::size_t count = 0, ranked = 0, ranked_week = 0;
    auto flush = [&] {
      if (!batch.empty()) redis_->pipeline(batch);
      batch.clear();
    };
    pool.transact(false, [&](Transaction& tx) {
      tx.scan("players",
              {"id", "name", "solo", "tickets", "tickets_at", "weekly_tickets", "weekly_at", "weekly_epoch", "tag"},
              [&](const SqlRowView& r) {
                // The indexes follow the column list above, with the tag last at 8, so both must
                // change together.
                const PlayerState p{r.integer(0), r.text(1), r.integer(2) != 0, r.integer(3), r.integer(4),
                                    r.integer(5), r.integer(6), r.integer(7)};
                const std::string rec = record_of(p);
                const std::string suffix = rec.substr(112);
                batch.push_back({"HSET", players, std::string(r.text(8)), rec});
                ++count;
                // Unnamed players stay off the boards but keep their record, from which own_place
                // can still work out a place.
                if (!p.name.empty()) {
                  batch.push_back({"ZADD", all, "0", rec.substr(0, 48) + suffix});
                  ++ranked;
                  if (p.weekly_epoch == week) {
                    batch.push_back({"ZADD", weekly, "0", rec.substr(48, 48) + suffix});
                    ++ranked_week;
                  }
                }
                // A player adds at most three commands, so a batch stays near 2000 however large
                // the table is.
                if (batch.size() >= 2000) flush();
              });
    });
    flush();
    // MULTI and EXEC let readers see either the old boards or the new ones. The old keys are
    // deleted first, so a board that got no rows ends up empty and not stale.
    std::vector<redis::Command> swap{{"MULTI"}, {"DEL", key("players"), board_key(Kind::all_time), board_key(Kind::weekly)}};
    // Redis keeps no empty keys and RENAME fails on a missing one, so each rename depends on its
    // count.
    if (count) swap.push_back({"RENAME", players, key("players")});
    if (ranked) swap.push_back({"RENAME", all, board_key(Kind::all_time)});
    if (ranked_week) swap.push_back({"RENAME", weekly, board_key(Kind::weekly)});
    swap.push_back({"HSET", key("meta"), "week", hex16(week), "ready", "1"});
    swap.push_back({"EXEC"});
    redis_->pipeline(swap);
    log_("boards rebuilt in Redis from the database: " + std::to_string(count) + " players, " +
         std::to_string(ranked) + " ranked");
  } catch (...) {
    // A failure while cleaning up is swallowed, so the caller gets the error that stopped the
    // build.
    try {
      redis_->run({"DEL", players, all, weekly});  // a half build is of no use
      redis_->eval(unlock_script, {lock}, {token});
    } catch (...) {
    }
    throw;
  }
  redis_->eval(unlock_script, {lock}, {token});
}

// The week argument is not used: the script compares the week inside the record with the one in
// Redis. The order of the keys must match KEYS[1] to KEYS[4].
void RedisBoards::update(std::string_view tag, const PlayerState& player, std::int64_t /*week*/) {
  redis_->eval(update_script, {key("players"), board_key(Kind::all_time), board_key(Kind::weekly), key("meta")},
               {std::string(tag), record_of(player), player.name.empty() ? "0" : "1"});
}

void RedisBoards::start_week(std::int64_t week) {
  redis_->eval(start_week_script, {key("meta"), board_key(Kind::weekly)}, {hex16(week)});
}

// Asks the primary, so a player just written is found even while the replicas lag.
bool RedisBoards::knows(std::string_view tag) {
  return redis_->run({"HEXISTS", key("players"), std::string(tag)}).integer == 1;
}

std::optional<OwnPlace> RedisBoards::own_place(std::string_view tag, Kind kind, std::int64_t /*week*/) {
  const auto r = read([&](redis::Pool& p) {
    return p.eval(own_place_script, {key("players"), board_key(kind), key("meta")},
                  {std::string(tag), kind == Kind::weekly ? "1" : "0"}, true);
  });
  if (r.type != redis::Reply::Type::array || r.elements.size() != 2) return std::nullopt;
  // The count is of members ahead, so 3 ahead means place 4. Subtracting again undoes sort_key: a
  // key starting with 7ffffffffffffffa gives 5 tickets.
  return OwnPlace{static_cast<std::size_t>(r.elements[0].integer) + 1, largest - unhex16(r.elements[1].text)};
}

// The key need not be on the board: the result is the place it would take.
std::size_t RedisBoards::place_of(Kind kind, const BoardKey& k) {
  const auto r = read([&](redis::Pool& p) { return p.run({"ZLEXCOUNT", board_key(kind), "-", "(" + sort_key(k)}); });
  return static_cast<std::size_t>(r.integer) + 1;
}

std::vector<BoardRow> RedisBoards::top(Kind kind, std::size_t n) {
  std::vector<BoardRow> rows;
  // For n = 0 the n - 1 below would wrap round to the largest size_t.
  if (n == 0) return rows;
  const auto r = read([&](redis::Pool& p) { return p.run({"ZRANGE", board_key(kind), "0", std::to_string(n - 1)}); });
  for (const auto& m : r.elements) {
    // A member needs 48 key digits and the flag; the name begins at position 49.
    if (m.text.size() < 49) continue;
    rows.push_back({m.text.substr(49), largest - unhex16(m.text), m.text[48] == '1'});
  }
  return rows;
}

std::size_t RedisBoards::size(Kind kind) {
  return static_cast<std::size_t>(redis_->run({"ZCARD", board_key(kind)}).integer);
}

// Scaling seconds by a million leaves room for a million distinct values in each second before
// they run ahead of the clock.
std::int64_t RedisBoards::next_at(std::int64_t now_seconds) {
  const auto r = redis_->eval(next_at_script, {key("at")}, {std::to_string(now_seconds * 1'000'000)});
  return std::stoll(r.text);
}

// The script refills by the time passed and takes one token if a whole one is there. With a burst
// of 5 and 2 per minute, an empty bucket allows the next raise after 30 seconds. A missing bucket
// starts full, and a clock that went back adds nothing.
bool RedisBoards::take_raise(std::int64_t k, const RaiseLimit& limit, std::int64_t now) {
  // Kept until the bucket would be full again, and a minute more.
  const auto ttl = static_cast<std::int64_t>(limit.burst / std::max(limit.per_minute, 1e-6) * 60.0) + 60;
  const auto r = redis_->eval(raise_script, {key("raise:" + std::to_string(k))},
                              {std::to_string(limit.burst), std::to_string(limit.per_minute), std::to_string(now),
                               std::to_string(std::min<std::int64_t>(ttl, 30 * 86400))});
  return r.integer == 1;
}

// An empty string means healthy. Exceptions become the text, so a caller can report an unreachable
// Redis without handling errors.
std::string RedisBoards::health() {
  try {
    const auto r = redis_->run({"PING"});
    if (r.text != "PONG") return "Redis answered " + r.text;
    if (!present()) return "the boards are missing from Redis";
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace kv::backend
