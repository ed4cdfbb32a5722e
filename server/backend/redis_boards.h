#pragma once
// The boards in Redis, shared by every korvane-server node of one database.
//
// Each board is a sorted set whose members all have the score 0, so Redis
// orders them by their bytes alone: 48 hex digits of (largest total minus
// tickets, the moment the total was reached, the player id), then the solo
// flag and the name. That is the board order itself, and the place of any
// key, ranked or not, is one ZLEXCOUNT: O(log n). A hash keeps every
// player's record by tag, for the own-place requests of unnamed players and
// to find the members a write replaces. Writes, own places and week starts
// are Lua scripts, so each one is atomic.
//
// Places and top lists may be read from replicas of that Redis (taken in
// turn), which then lag the primary by their replication delay. A replica
// that fails is left for a second while the primary answers in its place.
#include <atomic>
#include <memory>
#include <vector>

#include "board_store.h"
#include "redis_client.h"

namespace kv::backend {

class RedisBoards final : public BoardStore {
 public:
  using Logger = std::function<void(const std::string&)>;
  // `prefix` starts every key, so several services (or tests) can share one Redis.
  // `replicas` serve the read-only board queries; writes, locks, resets
  // and the ticket bounds stay on `redis`, the primary.
  RedisBoards(std::shared_ptr<redis::Pool> redis, std::string prefix, Logger log,
              std::vector<std::shared_ptr<redis::Pool>> replicas = {});

  void load(DatabasePool& pool, std::int64_t week) override;
  void check(DatabasePool& pool, std::int64_t week) override;
  bool shared() const override { return true; }
  bool in_memory() const override { return false; }
  void update(std::string_view tag, const PlayerState& player, std::int64_t week) override;
  void start_week(std::int64_t week) override;
  bool knows(std::string_view tag) override;
  std::optional<OwnPlace> own_place(std::string_view tag, Kind kind, std::int64_t week) override;
  std::size_t place_of(Kind kind, const BoardKey& key) override;
  std::vector<BoardRow> top(Kind kind, std::size_t n) override;
  std::size_t size(Kind kind) override;
  std::int64_t next_at(std::int64_t now_seconds) override;
  bool take_raise(std::int64_t key, const RaiseLimit& limit, std::int64_t now_seconds) override;
  std::string health() override;
  std::string describe() const override;

  // Whether the boards are in Redis (a finished build).
  bool present();

 private:
  // Builds the boards from the database into keys of their own and swaps
  // them in at once; one node at a time, under a lock that expires.
  void rebuild(DatabasePool& pool, std::int64_t week);
  std::string key(std::string_view name) const { return prefix_ + std::string(name); }
  std::string board_key(Kind kind) const { return key(kind == Kind::all_time ? "board:all" : "board:week"); }

  struct Replica {
    std::shared_ptr<redis::Pool> pool;
    std::atomic<bool> down{false};   // its last call failed
    std::atomic<bool> unfit{false};  // answers, but lags or lacks the boards
    std::atomic<std::int64_t> retry_at{0};  // steady clock, milliseconds
  };
  // Runs a read on the next replica that is up, or on the primary.
  template <typename F>
  auto read(F&& body);
  Replica* pick_replica();
  void mark_down(Replica& r, const std::string& why);
  void mark_up(Replica& r);
  // About once a second: takes out of turn the replicas that cannot serve.
  void check_replicas();

  std::shared_ptr<redis::Pool> redis_;
  std::string prefix_;
  Logger log_;
  std::vector<std::unique_ptr<Replica>> replicas_;
  std::atomic<std::size_t> next_replica_{0};
};

}  // namespace kv::backend
