#pragma once
// The game's server scripts: each takes the fields of one form POST and
// gives the exact text or JSON answer the game reads. No HTTP here, so the
// tests and the fuzz target drive it directly.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database.h"
#include "form.h"
#include "board_store.h"
#include "name_rules.h"
#include "schedule.h"
#include "store.h"

namespace kv::backend {

struct ServiceConfig {
  ResetSchedule schedule;
  std::size_t top_count = 11;  // the game shows at most 11 rows
  // Ticket totals come from the client. One upload may raise a total by at
  // most `max_raise`; raises beyond `raise_burst` in a row are refilled at
  // `raises_per_minute`. The excess is kept back and recorded as a refusal.
  std::int64_t max_raise = 1000;
  double raise_burst = 30;
  double raises_per_minute = 30;
  // Written to the shared state at start when set, so admin resets use them too.
  std::optional<std::vector<std::int64_t>> weekly_rewards;
  // Where the boards live; none: in this process.
  std::shared_ptr<BoardStore> boards;
};

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain; charset=utf-8";
};

using Clock = std::function<std::int64_t()>;  // unix seconds
using Logger = std::function<void(const std::string&)>;

class BackendService {
 public:
  BackendService(std::shared_ptr<DatabasePool> pool, ServiceConfig config, NameRules rules, Clock clock,
                 Logger log);

  // Migrates the schema, settles the reset times and fills the boards.
  void start();

  static bool is_script(std::string_view script);
  static const std::vector<std::string>& scripts();

  // Answers one request. Bad fields give 400, unknown players 404, a claim
  // with nothing to claim 409; none of them changes anything.
  Answer handle(std::string_view script, const Form& form);
  // The answer when it needs no database and no wait (the boards, the
  // events, the reset times): an event loop may give it at once. Otherwise
  // none, and the request goes to handle().
  std::optional<Answer> handle_from_memory(std::string_view script, const Form& form);
  // For writes the database commits in groups (ticket uploads on SQLite):
  // queues the request and returns true at once; `reply` gets the answer
  // later, on the database's writer thread, once the write is committed.
  // False: use handle().
  bool handle_async(std::string_view script, const Form& form, std::function<void(Answer)> reply);

  // Carries out the scheduled resets that are due and picks up what the
  // operator changed from another process. Called about once a second.
  void refresh_state();

  // The operator's commands; also used by `korvane-server admin`.
  static void admin_reset(DatabasePool& pool, bool weekly);

  std::size_t ranked_players() const { return boards_->size(Boards::Kind::all_time); }
  const BoardStore& boards() const { return *boards_; }

  // The answer to a health request: 200 when the database and the boards'
  // store answer, 503 otherwise; JSON naming each dependency.
  Answer health();

 private:
  struct Player;
  struct Cache {
    std::int64_t daily_epoch = 0, daily_next = 0, weekly_epoch = 0, weekly_next = 0;
    std::string events = "0|0|0";
    std::string ad_options = "0|0|0|0|15";
  };

  struct TicketUpload;
  Answer dispatch(std::string_view script, const Form& form);
  // Runs `run`, turning what it throws into the answer and one log line.
  Answer dispatch_failure(std::string_view script, const std::function<Answer()>& run);
  void tickets_write(Transaction& tx, TicketUpload& u);
  Answer tickets_answer(const TicketUpload& u);
  std::uint32_t next_seq() {
    std::uint32_t n = ++write_seq_;
    return n != 0 ? n : ++write_seq_;
  }
  Answer u_users(const Form& f);
  Answer u_ad(const Form& f);
  Answer g_getname(const Form& f);
  Answer g_resets(const Form& f);
  Answer g_weeklyreward(const Form& f);
  Answer u_weeklyreward(const Form& f);
  Answer u_all(const Form& f);
  Answer u_tickets(const Form& f);
  Answer u_ticketsweekly(const Form& f);
  Answer u_gametime(const Form& f);
  Answer g_checkname(const Form& f);
  Answer g_top(bool weekly);
  Answer g_my(const Form& f, bool weekly);
  Answer g_weeklywinners(const Form& f);
  Answer u_online_match(const Form& f);
  Answer g_resettime(const Form& f);

  std::optional<Player> find_player(Transaction& tx, const std::string& tag, bool for_update);
  bool name_passes(const std::string& name) const;
  bool take_raise(std::int64_t id, bool weekly);
  void record_refusal(Transaction& tx, std::int64_t id, const char* script, std::int64_t sent, std::int64_t kept,
                      const char* reason);
  std::int64_t next_at_micros() { return boards_->next_at(clock_()); }
  // A player's new record for the boards, inside its transaction when they
  // are shared (see BoardStore::shared) and after the commit otherwise.
  void publish_in(const std::string& tag, const PlayerState& player, std::int64_t week) {
    if (boards_->shared()) boards_->update(tag, player, week);
  }
  void publish_after(const std::string& tag, const PlayerState& player, std::int64_t week) {
    if (!boards_->shared()) boards_->update(tag, player, week);
  }
  std::mutex& stripe(const std::string& tag);
  Cache cache() const;
  void apply_state(const ServerState& s);

  std::shared_ptr<DatabasePool> pool_;
  ServiceConfig config_;
  NameRules rules_;
  Clock clock_;
  Logger log_;
  std::shared_ptr<BoardStore> boards_;

  // Handlers hold it shared; a week rollover holds it alone, so no weekly
  // score of the old week lands on the new week's board.
  std::shared_mutex epoch_mutex_;
  mutable std::mutex cache_mutex_;
  Cache cache_;
  // Writes of one player are ordered, so the board follows the database.
  std::array<std::mutex, 1024> stripes_;
  std::atomic<std::uint32_t> write_seq_{0};
};

}  // namespace kv::backend
