/*
 * Answers the game's script requests against the player database and the leaderboards. A request
 * goes from handle, handle_from_memory or handle_async to one method per script, which checks the
 * form fields, runs a transaction and returns an Answer; failures thrown on the way become error
 * answers. Requests hold epoch_mutex_ shared while refresh_state takes it exclusively to close a
 * day or week, so a request does not straddle a rollover in this process. Writes that touch the
 * boards call publish_in inside the transaction and publish_after once it has committed. The
 * service must be started before it serves, since start fills the cached epochs and loads the
 * boards.
 */
#include "backend_service.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "memory_boards.h"
#include "statistics_fields.h"

namespace kv::backend {

namespace {

// Also bounds play time, startups and the statistics in u_all, not just ticket totals.
constexpr std::int64_t max_tickets = 1'000'000'000'000;  // far above any honest total
constexpr std::size_t max_tag_bytes = 128;
constexpr std::size_t max_short_text = 64;

// Thrown by the field readers below. It does not derive from std::exception, so a caller outside
// dispatch needs its own handler, as handle_async has.
struct BadRequest {
  std::string why;
};

Answer text(std::string body, int status = 200) { return Answer{status, std::move(body)}; }
Answer bad() { return text("ERROR", 400); }
Answer unknown_player() { return text("ERROR", 404); }

// A text field: present, clean UTF-8, and at most `max_bytes` long.
std::string text_field(const Form& f, std::string_view name, std::size_t max_bytes, bool allow_empty = true) {
  const std::string* v = f.find(name);
  if (!v) throw BadRequest{"missing field " + std::string(name)};
  if (v->size() > max_bytes) throw BadRequest{"field " + std::string(name) + " too long"};
  if (!is_clean_text(*v)) throw BadRequest{"field " + std::string(name) + " is not clean text"};
  if (!allow_empty && v->empty()) throw BadRequest{"empty field " + std::string(name)};
  return *v;
}

// A missing field reads as empty, but one that is present must pass the same length and clean-text
// checks as a required field.
std::string optional_text(const Form& f, std::string_view name, std::size_t max_bytes) {
  return f.has(name) ? text_field(f, name, max_bytes) : std::string();
}

// Both bounds are inclusive. Text that parse_integer cannot read is refused like a number out of
// range.
std::int64_t int_field(const Form& f, std::string_view name, std::int64_t min, std::int64_t max) {
  const std::string* v = f.find(name);
  if (!v) throw BadRequest{"missing field " + std::string(name)};
  const auto n = parse_integer(*v);
  if (!n || *n < min || *n > max) throw BadRequest{"field " + std::string(name) + " is not a valid integer"};
  return *n;
}

// The tag identifies the player, so unlike other text fields it may not be empty.
std::string tag_field(const Form& f) { return text_field(f, "tag", max_tag_bytes, false); }

// "None" must match exactly, while "NoName" counts in any case and anywhere in the text:
// "xNONAMEx" is no name, but "none" is one.
bool means_no_name(const std::string& name) {
  return name.empty() || name == "None" || to_upper_ascii(name).find("NONAME") != std::string::npos;
}

// Letters that stand in for others in names built to slip past the list.
std::string unleet(std::string_view name) {
  // Upper-casing comes first, so the result can be compared without regard to case: "b00k5"
  // becomes "BOOKS".
  std::string out = to_upper_ascii(name);
  for (char& c : out) {
    switch (c) {
      case '0': c = 'O'; break;
      case '1': c = 'I'; break;
      case '3': c = 'E'; break;
      case '4': c = 'A'; break;
      case '5': c = 'S'; break;
      case '7': c = 'T'; break;
      case '8': c = 'B'; break;
      default: break;
    }
  }
  return out;
}

// Player::from reads these columns by position. Adding or moving one here means changing the
// indexes there as well.
const char* player_columns =
    "id, tag, name, tickets, tickets_at, weekly_tickets, weekly_at, weekly_epoch, prev_weekly_tickets, "
    "prev_weekly_epoch, week_told, daily_told, weekly_reset_told, name_changed_epoch, solo";

}  // namespace

// One row of the players table as a transaction read it. weekly_tickets belongs to the week in
// weekly_epoch, which may be older than the current one, so compare the epochs before using the
// count. The *_told fields hold the last epoch the game was told about, and the -1 defaults stand
// for an epoch that has not happened.
struct BackendService::Player {
  std::int64_t id = 0;
  std::string tag;
  std::string name;  // empty = none
  std::int64_t tickets = 0, tickets_at = 0;
  std::int64_t weekly_tickets = 0, weekly_at = 0, weekly_epoch = 0;
  std::int64_t prev_weekly_tickets = 0, prev_weekly_epoch = -1;
  std::int64_t week_told = 0, daily_told = 0, weekly_reset_told = 0, name_changed_epoch = -1;
  bool solo = true;
  std::uint32_t seq = 0;  // of the write that read it, for the boards

  // The player id goes into both board keys along with the count and the time it last changed.
  PlayerScores scores() const { return {id, {tickets, tickets_at, id}, {weekly_tickets, weekly_at, id}, weekly_epoch}; }
  PlayerState state() const {
    return {id, name, solo, tickets, tickets_at, weekly_tickets, weekly_at, weekly_epoch, seq};
  }

  // The indexes follow the order of player_columns, so pass only rows selected with that list.
  static Player from(const SqlRowView& r) {
    Player p;
    p.id = r.integer(0);
    p.tag = std::string(r.text(1));
    p.name = std::string(r.text(2));
    p.tickets = r.integer(3);
    p.tickets_at = r.integer(4);
    p.weekly_tickets = r.integer(5);
    p.weekly_at = r.integer(6);
    p.weekly_epoch = r.integer(7);
    p.prev_weekly_tickets = r.integer(8);
    p.prev_weekly_epoch = r.integer(9);
    p.week_told = r.integer(10);
    p.daily_told = r.integer(11);
    p.weekly_reset_told = r.integer(12);
    p.name_changed_epoch = r.integer(13);
    p.solo = r.integer(14) != 0;
    return p;
  }
};

BackendService::BackendService(std::shared_ptr<DatabasePool> pool, ServiceConfig config, NameRules rules,
                               Clock clock, Logger log)
    : pool_(std::move(pool)),
      config_(std::move(config)),
      rules_(std::move(rules)),
      clock_(std::move(clock)),
      log_(std::move(log)) {
  // Without configured boards the service keeps its own in this process.
  boards_ = config_.boards ? config_.boards : std::make_shared<MemoryBoards>();
}

// These names must stay in step with the chain in dispatch: a name listed only here is answered
// with 404, and one handled only there is denied by is_script.
const std::vector<std::string>& BackendService::scripts() {
  static const std::vector<std::string> names = {
      "u_users.php",     "u_ad.php",          "g_getname.php",        "g_resets.php",
      "g_weeklyreward.php", "u_all.php",      "u_tickets.php",        "u_ticketsweekly.php",
      "u_gametime.php",  "u_weeklyreward.php", "g_checkname.php",     "g_topleaderboard.php",
      "g_topweekly.php", "g_myleaderboard.php", "g_myweekly.php",     "g_weeklywinners.php",
      "u_online_match.php", "g_events.php",   "g_resettime.php",      "g_ad.php"};
  return names;
}

bool BackendService::is_script(std::string_view script) {
  const auto& s = scripts();
  return std::find(s.begin(), s.end(), script) != s.end();
}

// Brings the schema up to date, settles the reset times, then loads the boards. The order matters:
// the stored state can be read only after the migration, and the boards need the weekly epoch that
// apply_state has just cached.
void BackendService::start() {
  migrate(*pool_);
  const std::int64_t now = clock_();
  ServerState state;
  pool_->transact(true, [&](Transaction& tx) {
    state = read_state(tx);
    const std::string schedule = config_.schedule.describe();
    // A changed schedule takes effect from now; the epochs stay.
    if (state.schedule != schedule || state.daily_next == 0 || state.weekly_next == 0) {
      // Both times are recomputed even if only one was missing or only one half of the schedule
      // changed.
      state.daily_next = config_.schedule.next_daily_after(now);
      state.weekly_next = config_.schedule.next_weekly_after(now);
      state.schedule = schedule;
      write_state(tx, "daily_next", std::to_string(state.daily_next));
      write_state(tx, "weekly_next", std::to_string(state.weekly_next));
      write_state(tx, "schedule", schedule);
    }
    // Configured rewards replace the stored ones at each start; with none configured the stored
    // ones stay in force.
    if (config_.weekly_rewards) {
      state.weekly_rewards = *config_.weekly_rewards;
      write_state(tx, "weekly_rewards", format_rewards(state.weekly_rewards));
    }
  });
  apply_state(state);
  boards_->load(*pool_, cache().weekly_epoch);
  // With an unchanged schedule, a reset time that passed while the server was down is still in the
  // stored state, and this call closes that day or week now.
  refresh_state();
}

// Copies the stored state into the cache that requests read. The event becomes three flags in the
// order double, halloween, christmas, so "halloween" gives "0|1|0" and an unknown name gives
// "0|0|0".
void BackendService::apply_state(const ServerState& s) {
  std::lock_guard lock(cache_mutex_);
  cache_.daily_epoch = s.daily_epoch;
  cache_.daily_next = s.daily_next;
  cache_.weekly_epoch = s.weekly_epoch;
  cache_.weekly_next = s.weekly_next;
  cache_.events = s.event == "double"      ? "1|0|0"
                  : s.event == "halloween" ? "0|1|0"
                  : s.event == "christmas" ? "0|0|1"
                                           : "0|0|0";
  cache_.ad_options = s.ad_options;
}

// Returns a copy made under the lock. A handler that needs several values should take one copy and
// keep it, so that they all come from the same state.
BackendService::Cache BackendService::cache() const {
  std::lock_guard lock(cache_mutex_);
  return cache_;
}

// Meant to be called again and again. It first reads the state without the epoch lock, and takes
// that lock and a write transaction only when a reset is due or the stored week differs from the
// cached one.
void BackendService::refresh_state() {
  const std::int64_t now = clock_();
  ServerState state;
  pool_->transact(false, [&](Transaction& tx) { state = read_state(tx); });
  // A next time of 0 means none has been set, so it is never due.
  const bool daily_due = state.daily_next != 0 && now >= state.daily_next;
  const bool weekly_due = state.weekly_next != 0 && now >= state.weekly_next;
  const std::int64_t known_week = cache().weekly_epoch;
  // The epoch comparison catches a week that was closed elsewhere, by another process or by
  // admin_reset: nothing is due any more, yet this process still has to start the new week on its
  // boards.
  if (!daily_due && !weekly_due && state.weekly_epoch == known_week) {
    apply_state(state);
    boards_->check(*pool_, state.weekly_epoch);
    return;
  }
  // Waits for running requests to finish and holds new ones back until the boards and the cache
  // agree on the week.
  std::unique_lock epoch_lock(epoch_mutex_);
  pool_->transact(true, [&](Transaction& tx) {
    // Reads again inside the write transaction, because another process may have done the rollover
    // since the first read. The due checks then fail and nothing is rolled twice.
    state = read_state(tx);
    if (state.daily_next != 0 && now >= state.daily_next) {
      // The next time is counted from now and not from the missed one, so after three missed days
      // this pass calls roll_daily once, not three times.
      roll_daily(tx, state.daily_epoch, config_.schedule.next_daily_after(now));
    }
    if (state.weekly_next != 0 && now >= state.weekly_next) {
      if (roll_weekly(tx, state.weekly_epoch, config_.schedule.next_weekly_after(now), state.weekly_rewards)) {
        log_("week " + std::to_string(state.weekly_epoch) + " closed, winners chosen");
      }
    }
    // Picks up the epochs and times that the rolls have just written, for the boards and the cache
    // below.
    state = read_state(tx);
  });
  // Runs after the commit, so a failed transaction leaves the boards on the old week, and before
  // apply_state, which makes the new week visible through the cache.
  if (state.weekly_epoch != known_week) boards_->start_week(state.weekly_epoch);
  apply_state(state);
}

// Reports on the database and the boards separately, so one failing does not hide the other. A
// database exception becomes part of the report, and either failure turns the status into 503.
Answer BackendService::health() {
  nlohmann::json out;
  std::string db_error;
  try {
    pool_->transact(false, [&](Transaction& tx) { tx.exec("SELECT 1"); });
  } catch (const std::exception& e) {
    db_error = e.what();
  }
  const std::string boards_error = boards_->health();
  out["database"] = {{"engine", pool_->dialect() == Dialect::sqlite ? "sqlite" : "postgresql"},
                     {"ok", db_error.empty()}};
  if (!db_error.empty()) out["database"]["error"] = db_error;
  out["boards"] = {{"store", boards_->shared() ? "redis" : "memory"}, {"ok", boards_error.empty()}};
  if (!boards_error.empty()) out["boards"]["error"] = boards_error;
  const bool ok = db_error.empty() && boards_error.empty();
  out["status"] = ok ? "ok" : "failing";
  return Answer{ok ? 200 : 503, out.dump(), "application/json"};
}

// Closes the day or week at once, whatever the schedule says, and passes no new reset time. It
// works on the database alone: a running service takes up the result at its next refresh_state.
void BackendService::admin_reset(DatabasePool& pool, bool weekly) {
  pool.transact(true, [&](Transaction& tx) {
    const ServerState state = read_state(tx);
    if (weekly) {
      roll_weekly(tx, state.weekly_epoch, std::nullopt, state.weekly_rewards);
    } else {
      roll_daily(tx, state.daily_epoch, std::nullopt);
    }
  });
}

// Returns nothing for an unknown tag. With for_update on PostgreSQL the row stays locked until the
// transaction ends, so another process cannot change it between this read and the write that
// follows. SQLite has no FOR UPDATE, so the plain select is used there.
std::optional<BackendService::Player> BackendService::find_player(Transaction& tx, const std::string& tag,
                                                                  bool for_update) {
  static const std::string select = std::string("SELECT ") + player_columns + " FROM players WHERE tag = $1";
  static const std::string locking = select + " FOR UPDATE";
  std::optional<Player> found;
  tx.each(for_update && pool_->dialect() == Dialect::postgres ? locking : select, {tag},
          [&](const SqlRowView& r) { found = Player::from(r); });
  return found;
}

// Tags are spread over a fixed set of mutexes, so two players may share one. Hold only one stripe
// at a time: locking a second could hit the same mutex or deadlock with a thread that takes them
// in the other order.
std::mutex& BackendService::stripe(const std::string& tag) {
  return stripes_[std::hash<std::string>{}(tag) % stripes_.size()];
}

bool BackendService::name_passes(const std::string& name) const {
  if (rules_.check(name) != NameVerdict::ok) return false;
  // The server's own rule: the word list also catches digits standing in
  // for letters ("B1TCH").
  const std::string folded = unleet(name);
  // The listed words are folded too, so that both sides are in the same form: the name "5HIP42"
  // folds to "SHIPA2" and contains the listed word "ship", folded to "SHIP".
  for (const auto& word : rules_.offensive_words()) {
    if (folded.find(unleet(word)) != std::string::npos) return false;
  }
  return true;
}

// Takes one raise from the player's allowance and returns false when it is used up. The weekly
// count has an allowance of its own under a negative key: player 7 uses 7 and -8. The extra -1
// keeps the two apart even for id 0. A rate of zero or less turns the limit off.
bool BackendService::take_raise(std::int64_t id, bool weekly) {
  if (config_.raises_per_minute <= 0) return true;
  return boards_->take_raise(weekly ? -id - 1 : id, {config_.raise_burst, config_.raises_per_minute}, clock_());
}

// The row is part of the caller's transaction and disappears if that rolls back, while the log
// line stays. The log names the player by id, not by tag.
void BackendService::record_refusal(Transaction& tx, std::int64_t id, const char* script, std::int64_t sent,
                                    std::int64_t kept, const char* reason) {
  tx.exec("INSERT INTO refusals (player_id, script, sent, kept, reason, at) VALUES ($1, $2, $3, $4, $5, $6)",
          {id, std::string(script), sent, kept, std::string(reason), clock_()});
  log_(std::string(script) + ": ticket total refused (" + reason + "), player " + std::to_string(id) +
       " sent " + std::to_string(sent) + ", kept " + std::to_string(kept));
}

// The shared lock is held until the answer is ready, so the week a handler reads at its start
// cannot be rolled over by this process before it is done.
Answer BackendService::handle(std::string_view script, const Form& form) {
  std::shared_lock epoch_lock(epoch_mutex_);
  return dispatch(script, form);
}

// Answers what needs no database query and returns nullopt for everything else, which the caller
// must then pass to handle. The script conditions below decide which case applies, so a new script
// goes to a worker unless it is added here.
std::optional<Answer> BackendService::handle_from_memory(std::string_view script, const Form& form) {
  if (script == "g_myleaderboard.php" || script == "g_myweekly.php") {
    // A player this process has not seen is looked up in the database.
    const std::string* tag = form.find("tag");
    if (!boards_->in_memory()) return std::nullopt;
    if (!tag || !boards_->knows(*tag)) return std::nullopt;
  } else if ((script == "g_topleaderboard.php" || script == "g_topweekly.php") && !boards_->in_memory()) {
    return std::nullopt;
  } else if (script != "g_topleaderboard.php" && script != "g_topweekly.php" && script != "g_events.php" &&
             script != "g_ad.php" && script != "g_resettime.php") {
    return std::nullopt;
  }
  // A week rollover holds the lock for a while; a worker waits for it instead.
  std::shared_lock epoch_lock(epoch_mutex_, std::try_to_lock);
  if (!epoch_lock.owns_lock()) return std::nullopt;
  return dispatch(script, form);
}

Answer BackendService::dispatch(std::string_view script, const Form& form) {
  return dispatch_failure(script, [&] {
    // Runs at most twice: only a unique violation on the first attempt goes round again. Handlers
    // must therefore keep their results in locals, so that a second run starts afresh.
    for (int attempt = 0;; ++attempt) {
      try {
        if (script == "u_users.php") return u_users(form);
        if (script == "u_ad.php") return u_ad(form);
        if (script == "g_getname.php") return g_getname(form);
        if (script == "g_resets.php") return g_resets(form);
        if (script == "g_weeklyreward.php") return g_weeklyreward(form);
        if (script == "u_weeklyreward.php") return u_weeklyreward(form);
        if (script == "u_all.php") return u_all(form);
        if (script == "u_tickets.php") return u_tickets(form);
        if (script == "u_ticketsweekly.php") return u_ticketsweekly(form);
        if (script == "u_gametime.php") return u_gametime(form);
        if (script == "g_checkname.php") return g_checkname(form);
        if (script == "g_topleaderboard.php") return g_top(false);
        if (script == "g_topweekly.php") return g_top(true);
        if (script == "g_myleaderboard.php") return g_my(form, false);
        if (script == "g_myweekly.php") return g_my(form, true);
        if (script == "g_weeklywinners.php") return g_weeklywinners(form);
        if (script == "u_online_match.php") return u_online_match(form);
        if (script == "g_events.php") return text(cache().events);
        if (script == "g_ad.php") return text(cache().ad_options);
        if (script == "g_resettime.php") return g_resettime(form);
        return text("ERROR", 404);
      } catch (const DatabaseError& e) {
        // Two new players racing for one tag or one name: the second try
        // sees the first one's row.
        if (e.unique_violation() && attempt == 0) continue;
        throw;
      }
    }
  });
}

// Turns whatever run throws into an answer: 400 for a bad request, 500 for the rest. The client
// sees only "ERROR"; the reason goes to the log.
Answer BackendService::dispatch_failure(std::string_view script, const std::function<Answer()>& run) {
  try {
    return run();
  } catch (const BadRequest& e) {
    log_("bad request to " + std::string(script) + ": " + e.why);
    return bad();
  } catch (const DatabaseError& e) {
    // NOTE: a unique violation's text quotes the key, which may be a tag.
    log_("database error in " + std::string(script) + ": " +
         (e.unique_violation() ? std::string("duplicate key") : std::string(e.what())));
    return text("ERROR", 500);
  } catch (const std::exception& e) {
    log_("error in " + std::string(script) + ": " + e.what());
    return text("ERROR", 500);
  }
}

// Registers a player on first contact, or refreshes its platform and version, and takes a new name
// if the rules allow. The answer is "OK" even when the name was not taken, so the game has to ask
// g_getname.php for the name in force.
Answer BackendService::u_users(const Form& f) {
  const std::string tag = tag_field(f);
  const std::string name = f.has("name") ? text_field(f, "name", max_short_text) : std::string("None");
  const std::string version = optional_text(f, "ver", max_short_text);
  const std::string platform = optional_text(f, "platform", max_short_text);
  const Cache c = cache();
  const std::int64_t now = clock_();
  // Held until publish_after below has run, so two uploads for one tag that take this lock reach
  // the boards in the order they were written.
  std::lock_guard player_lock(stripe(tag));
  std::optional<Player> player;
  pool_->transact(true, [&](Transaction& tx) {
    player = find_player(tx, tag, true);
    if (!player) {
      // A new player has nothing to be told about resets before its first day.
      tx.exec("INSERT INTO players (tag, platform, version, weekly_epoch, week_told, daily_told, "
              "weekly_reset_told, created_at, updated_at) VALUES ($1, $2, $3, $4, $4, $5, $4, $6, $6)",
              {tag, platform, version, c.weekly_epoch, c.daily_epoch, now});
      // Reads the new row back for its id and the column defaults, which the insert did not
      // supply.
      player = find_player(tx, tag, true);
      player->seq = next_seq();
    } else {
      player->seq = next_seq();
      // A field left out keeps what the record holds.
      tx.exec("UPDATE players SET platform = CASE WHEN $5 = 1 THEN $1 ELSE platform END, "
              "version = CASE WHEN $6 = 1 THEN $2 ELSE version END, updated_at = $3 WHERE id = $4",
              {platform, version, now, player->id, std::int64_t{f.has("platform")}, std::int64_t{f.has("ver")}});
    }
    // Returns early where the name is not taken; the rest of the request still goes through.
    auto take_name = [&] {
      // The comparison is exact, so going from "Rex" to "REX" is a change and uses up the one
      // allowed this week.
      if (means_no_name(name) || name == player->name) return;
      if (!name_passes(name)) return;
      // A name may change once per leaderboard week; the first name is free.
      if (!player->name.empty() && player->name_changed_epoch == c.weekly_epoch) return;
      const std::string key = to_lower_ascii(name);
      // The key is lower case, so "Rex" and "rex" count as one name. The player's own row is left
      // out, or changing only the case would be refused as taken.
      if (!tx.exec("SELECT 1 FROM players WHERE name_key = $1 AND id <> $2", {key, player->id}).empty()) return;
      // The epoch is stored for a first name too, so a player named this week cannot change the
      // name before the next.
      tx.exec("UPDATE players SET name = $1, name_key = $2, name_changed_epoch = $3 WHERE id = $4",
              {name, key, c.weekly_epoch, player->id});
      player->name = name;
    };
    take_name();
    publish_in(tag, player->state(), c.weekly_epoch);
  });
  // Reached only after the commit, since a failed transaction throws past it.
  if (player) publish_after(tag, player->state(), c.weekly_epoch);
  return text("OK");
}

Answer BackendService::u_ad(const Form& f) {
  const std::string tag = tag_field(f);
  const std::int64_t ad = int_field(f, "ad", 0, 1);
  bool found = false;
  pool_->transact(true, [&](Transaction& tx) {
    // RETURNING gives a row only if the tag matched, which tells an unknown player from a
    // successful update without a separate query.
    found = !tx.exec("UPDATE players SET ads = $1, updated_at = $2 WHERE tag = $3 RETURNING id",
                     {ad, clock_(), tag})
                 .empty();
  });
  return found ? text("OK") : unknown_player();
}

Answer BackendService::g_getname(const Form& f) {
  const std::string tag = tag_field(f);
  std::optional<Player> player;
  pool_->transact(false, [&](Transaction& tx) { player = find_player(tx, tag, false); });
  if (!player) return unknown_player();
  // The game treats any name containing "NoName" as no name at all.
  return text(player->name.empty() ? "NoName" : player->name);
}

// Tells the game once about a daily and a weekly reset: asking also marks them as told, so an
// immediate second request gets "0". With daily_told 4 and daily epoch 5 the answer is "1|0" if no
// weekly reset is pending. An unknown player gets "0" as well.
Answer BackendService::g_resets(const Form& f) {
  const std::string tag = tag_field(f);
  const Cache c = cache();
  bool daily = false, weekly = false;
  pool_->transact(true, [&](Transaction& tx) {
    auto player = find_player(tx, tag, true);
    if (!player) return;
    daily = player->daily_told < c.daily_epoch;
    weekly = player->weekly_reset_told < c.weekly_epoch;
    if (daily || weekly) {
      // A node whose copy of the epochs lags must not lower what another one told.
      tx.exec("UPDATE players SET daily_told = $1, weekly_reset_told = $2 WHERE id = $3",
              {std::max(player->daily_told, c.daily_epoch), std::max(player->weekly_reset_told, c.weekly_epoch),
               player->id});
    }
  });
  if (!daily && !weekly) return text("0");
  return text(std::string(daily ? "1" : "0") + "|" + (weekly ? "1" : "0"));
}

// Shows the unclaimed reward without claiming it; u_weeklyreward does that. An unknown player gets
// "0|0".
Answer BackendService::g_weeklyreward(const Form& f) {
  const std::string tag = tag_field(f);
  const Cache c = cache();
  std::int64_t reward = 0;
  bool new_week = false;
  pool_->transact(true, [&](Transaction& tx) {
    auto player = find_player(tx, tag, true);
    if (!player) return;
    // SUM over no rows is NULL, hence the COALESCE to 0.
    auto rows = tx.exec("SELECT COALESCE(SUM(amount), 0) FROM rewards WHERE player_id = $1 AND claimed_at IS NULL",
                        {player->id});
    reward = rows.empty() ? 0 : rows[0].integer(0);
    // week_told is shared with tickets_write. Whichever of the two requests comes first in a new
    // week reports it, and the other then answers 0.
    new_week = player->week_told < c.weekly_epoch;
    if (new_week) tx.exec("UPDATE players SET week_told = $1 WHERE id = $2", {c.weekly_epoch, player->id});
  });
  return text(std::to_string(reward) + "|" + (new_week ? "1" : "0"));
}

// Claims all open rewards of a player, from whichever weeks, and answers their sum.
Answer BackendService::u_weeklyreward(const Form& f) {
  const std::string tag = tag_field(f);
  // Stays empty for an unknown player, as distinct from a known one with nothing to claim, who
  // gets 0.
  std::optional<std::int64_t> claimed;
  pool_->transact(true, [&](Transaction& tx) {
    auto player = find_player(tx, tag, true);
    if (!player) return;
    // Marks and reads the rewards in one statement, so a repeated claim finds no open row and sums
    // to 0.
    auto rows = tx.exec("UPDATE rewards SET claimed_at = $1 WHERE player_id = $2 AND claimed_at IS NULL "
                        "RETURNING amount",
                        {clock_(), player->id});
    std::int64_t sum = 0;
    for (const auto& r : rows) sum += r.integer(0);
    claimed = sum;
  });
  if (!claimed) return unknown_player();
  // An error status makes the game grant nothing, so a reward is paid once
  // even when the claim is sent twice.
  if (*claimed == 0) return text("0", 409);
  return text(std::to_string(*claimed));
}

// Stores the uploaded statistics as one JSON object that replaces the previous one. Nothing is
// merged, so a field the game leaves out is gone from the record.
Answer BackendService::u_all(const Form& f) {
  const std::string tag = tag_field(f);
  const std::string version = optional_text(f, "ver", max_short_text);
  nlohmann::json stats = nlohmann::json::object();
  for (const auto& [name, value] : f.fields()) {
    if (!is_statistics_field(name)) continue;  // a newer game may send more
    const auto n = parse_integer(value);
    if (!n || *n < 0 || *n > max_tickets) throw BadRequest{"field " + name + " is not a valid integer"};
    stats[name] = *n;
  }
  auto get = [&](const char* k) { return stats.contains(k) ? stats[k].get<std::int64_t>() : 0; };
  // Decides whether the player counts as solo by comparing one-player with two-player games. A tie
  // counts as solo, and so does an upload without any of these fields, as 0 >= 0.
  const bool solo = get("bossFight_1p") + get("endless_1p") + get("dailyBoss_1p") >=
                    get("bossFight_2p") + get("endless_2p") + get("dailyBoss_2p");
  const Cache c = cache();
  std::lock_guard player_lock(stripe(tag));
  std::optional<Player> player;
  pool_->transact(true, [&](Transaction& tx) {
    player = find_player(tx, tag, true);
    if (!player) return;
    player->seq = next_seq();
    tx.exec("UPDATE players SET stats = $1, solo = $2, updated_at = $3, "
            "version = CASE WHEN $5 = '' THEN version ELSE $5 END WHERE id = $4",
            {stats.dump(), std::int64_t{solo}, clock_(), player->id, version});
    // Of what this upload changes, only the solo flag is part of what the boards are given, so the
    // rest is not published. Setting seq to 0 carries that decision out of the transaction to the
    // check below.
    if (player->solo != solo) {
      player->solo = solo;
      publish_in(tag, player->state(), c.weekly_epoch);
    } else {
      player->seq = 0;  // nothing for the boards
    }
  });
  if (!player) return unknown_player();
  if (player->seq != 0) publish_after(tag, player->state(), c.weekly_epoch);
  return text("OK");
}

// One ticket upload on its way through tickets_write and tickets_answer, shared by the direct and
// the queued path. week is fixed before the write starts, so that both steps work with the same
// week.
struct BackendService::TicketUpload {
  std::string tag;
  std::int64_t sent = 0;
  std::int64_t week = 0;
  std::optional<Player> player;
  bool new_week = false;
};

// Stores a new ticket total. A lower one is taken as spending without any limit, while a raise
// must pass the rate limit and the size limit. The player is left empty if the tag is unknown,
// which tickets_answer reports.
void BackendService::tickets_write(Transaction& tx, TicketUpload& u) {
  u.player = find_player(tx, u.tag, true);
  if (!u.player) return;
  Player& p = *u.player;
  p.seq = next_seq();
  std::int64_t kept = u.sent;
  if (u.sent > p.tickets) {
    if (!take_raise(p.id, false)) {
      kept = p.tickets;
      record_refusal(tx, p.id, "u_tickets.php", u.sent, kept, "too many raises");
    } else if (u.sent - p.tickets > config_.max_raise) {
      // An oversized raise is cut down, not rejected: with 500 stored and a max_raise of 1000,
      // sending 2000 keeps 1500 and records a refusal.
      kept = p.tickets + config_.max_raise;
      record_refusal(tx, p.id, "u_tickets.php", u.sent, kept, "raise too large");
    }
  }
  u.new_week = p.week_told < u.week;
  // Sending the same total again leaves tickets_at alone, so the player's key on the board does
  // not change.
  if (kept != p.tickets) {
    p.tickets = kept;
    p.tickets_at = next_at_micros();
  }
  // The week's tickets are part of the total: spending lowers both.
  if (p.weekly_epoch == u.week && p.weekly_tickets > p.tickets) {
    p.weekly_tickets = p.tickets;
    p.weekly_at = next_at_micros();
  }
  // The max keeps a node with an older week in its cache from lowering week_told, which would
  // announce the same week twice.
  tx.exec("UPDATE players SET tickets = $1, tickets_at = $2, week_told = $3, updated_at = $4, "
          "weekly_tickets = $6, weekly_at = $7 WHERE id = $5",
          {p.tickets, p.tickets_at, std::max(p.week_told, u.week), clock_(), p.id, p.weekly_tickets, p.weekly_at});
  publish_in(u.tag, p.state(), u.week);
}

// Must run after the write has committed, because it publishes the new state to the boards.
Answer BackendService::tickets_answer(const TicketUpload& u) {
  if (!u.player) return unknown_player();
  publish_after(u.tag, u.player->state(), u.week);
  // "1" tells the game a new week began: it starts its weekly count afresh.
  return text(u.new_week ? "1" : "0");
}

Answer BackendService::u_tickets(const Form& f) {
  TicketUpload u;
  u.tag = tag_field(f);
  u.sent = int_field(f, "tickets", 0, max_tickets);
  u.week = cache().weekly_epoch;
  std::lock_guard player_lock(stripe(u.tag));
  pool_->transact(true, [&](Transaction& tx) { tickets_write(tx, u); });
  return tickets_answer(u);
}

// Queues a ticket upload for a grouped write instead of blocking a worker. False means nothing was
// done and reply was not called, so the caller must use handle. True means reply has been called
// or is left to the queued write's completion, possibly on another thread.
bool BackendService::handle_async(std::string_view script, const Form& form, std::function<void(Answer)> reply) {
  if (script != "u_tickets.php" || !pool_->groups_writes() || boards_->shared()) return false;
  // A week rollover holds the lock for a while; a worker waits for it instead.
  std::shared_lock epoch_lock(epoch_mutex_, std::try_to_lock);
  if (!epoch_lock.owns_lock()) return false;
  // Shared by the write and the completion callback, which both run after this function may have
  // returned.
  auto u = std::make_shared<TicketUpload>();
  try {
    // The fields are checked before queueing, so a bad request is answered at once and costs no
    // write.
    u->tag = tag_field(form);
    u->sent = int_field(form, "tickets", 0, max_tickets);
  } catch (const BadRequest& e) {
    log_("bad request to u_tickets.php: " + e.why);
    reply(bad());
    return true;
  }
  // Queued under the lock: a rollover's own write comes after this one or
  // before this week was read.
  u->week = cache().weekly_epoch;
  // Both callbacks capture this, so the service has to outlive the writes it has queued.
  pool_->write_async([this, u](Transaction& tx) { tickets_write(tx, *u); },
                     [this, u, reply = std::move(reply)](std::exception_ptr error) {
                       if (!error) {
                         reply(tickets_answer(*u));
                         return;
                       }
                       // Throwing the error again inside dispatch_failure gives the same log lines
                       // and answers as the direct path. There is no second attempt here, unlike
                       // in dispatch.
                       reply(dispatch_failure("u_tickets.php", [&]() -> Answer { std::rethrow_exception(error); }));
                     });
  return true;
}

// Stores the tickets won in the current week. It moves the record on to the new week if needed,
// applies the same raise limits as the total, and finally caps the count at the total.
Answer BackendService::u_ticketsweekly(const Form& f) {
  const std::string tag = tag_field(f);
  const std::int64_t sent = int_field(f, "tickets", 0, max_tickets);
  const Cache c = cache();
  std::lock_guard player_lock(stripe(tag));
  std::optional<Player> player;
  pool_->transact(true, [&](Transaction& tx) {
    player = find_player(tx, tag, true);
    if (!player) return;
    Player& p = *player;
    p.seq = next_seq();
    if (p.weekly_epoch != c.weekly_epoch) {
      // First upload of a new week: last week's count is kept for the
      // winners panel, and this week starts from nothing.
      if (p.weekly_epoch == c.weekly_epoch - 1) {
        // In week 12, a record from week 11 moves into the prev fields. One from week 9 is
        // dropped, and the prev fields keep their own older epoch, which g_weeklywinners checks.
        p.prev_weekly_tickets = p.weekly_tickets;
        p.prev_weekly_epoch = p.weekly_epoch;
      }
      p.weekly_epoch = c.weekly_epoch;
      p.weekly_tickets = 0;
      p.weekly_at = next_at_micros();
    }
    std::int64_t kept = sent;
    // In a new week the stored count is already 0 here, so the first upload is measured as a raise
    // from nothing.
    if (sent > p.weekly_tickets) {
      if (!take_raise(p.id, true)) {
        kept = p.weekly_tickets;
        record_refusal(tx, p.id, "u_ticketsweekly.php", sent, kept, "too many raises");
      } else if (sent - p.weekly_tickets > config_.max_raise) {
        kept = p.weekly_tickets + config_.max_raise;
        record_refusal(tx, p.id, "u_ticketsweekly.php", sent, kept, "raise too large");
      }
    }
    // Comes after the raise limit, so one upload can be refused twice. With 100 for the week, a
    // total of 400 and a max_raise of 500, sending 800 is cut to 600 and then to 400. A game that
    // raises both counts must send u_tickets.php first, or the week is held to the old total.
    if (kept > p.tickets) {
      // The week's tickets are part of the all-time total.
      kept = p.tickets;
      record_refusal(tx, p.id, "u_ticketsweekly.php", sent, kept, "above the all-time total");
    }
    if (kept != p.weekly_tickets) {
      p.weekly_tickets = kept;
      p.weekly_at = next_at_micros();
    }
    tx.exec("UPDATE players SET weekly_tickets = $1, weekly_at = $2, weekly_epoch = $3, prev_weekly_tickets = $4, "
            "prev_weekly_epoch = $5, updated_at = $6 WHERE id = $7",
            {p.weekly_tickets, p.weekly_at, p.weekly_epoch, p.prev_weekly_tickets, p.prev_weekly_epoch, clock_(),
             p.id});
    publish_in(tag, p.state(), c.weekly_epoch);
  });
  if (!player) return unknown_player();
  publish_after(tag, player->state(), c.weekly_epoch);
  return text("OK");
}

// The game sends running totals: both values replace the stored ones and are not added to them.
Answer BackendService::u_gametime(const Form& f) {
  const std::string tag = tag_field(f);
  const std::int64_t gametime = int_field(f, "gametime", 0, max_tickets);
  const std::int64_t startups = int_field(f, "startups", 0, max_tickets);
  bool found = false;
  pool_->transact(true, [&](Transaction& tx) {
    found = !tx.exec("UPDATE players SET gametime = $1, startups = $2, updated_at = $3 WHERE tag = $4 RETURNING id",
                     {gametime, startups, clock_(), tag})
                 .empty();
  });
  return found ? text("OK") : unknown_player();
}

// "1" means the name cannot be had, whether the rules refuse it or someone holds it, and "0" means
// it is free. Nothing is reserved, so u_users checks again when the name is set. No tag is read,
// so a player's own name is reported as taken.
Answer BackendService::g_checkname(const Form& f) {
  const std::string name = text_field(f, "name", max_short_text);
  if (!name_passes(name)) return text("1");
  bool taken = false;
  pool_->transact(false, [&](Transaction& tx) {
    taken = !tx.exec("SELECT 1 FROM players WHERE name_key = $1", {to_lower_ascii(name)}).empty();
  });
  return text(taken ? "1" : "0");
}

// Rows are arrays of name, tickets and solo flag, in the order the boards return them.
Answer BackendService::g_top(bool weekly) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& row : boards_->top(weekly ? Boards::Kind::weekly : Boards::Kind::all_time, config_.top_count)) {
    list.push_back(nlohmann::json::array({row.name, row.tickets, row.solo}));
  }
  return Answer{200, list.dump(), "application/json"};
}

// Answers "place|tickets" for one player, from the boards if they know the tag and otherwise from
// the database record.
Answer BackendService::g_my(const Form& f, bool weekly) {
  const std::string tag = tag_field(f);
  // The value is dropped, but a missing or malformed field still ends the request with 400.
  int_field(f, "tickets", 0, max_tickets);  // sent by the game, but the board's own record counts
  const Cache c = cache();
  const auto kind = weekly ? Boards::Kind::weekly : Boards::Kind::all_time;
  if (auto own = boards_->own_place(tag, kind, c.weekly_epoch)) {
    return text(std::to_string(own->place) + "|" + std::to_string(own->tickets));
  }
  // Not on the boards yet (written by another process): ask the database.
  std::optional<Player> player;
  pool_->transact(false, [&](Transaction& tx) { player = find_player(tx, tag, false); });
  // Here an unknown player gets "ERROR" with status 200, not the 404 of unknown_player.
  if (!player) return text("ERROR");
  const PlayerScores scores = player->scores();
  BoardKey key = scores.all_time;
  // A count left from an earlier week must not compete in this one, so such a player is placed
  // with the key from not_this_week.
  if (weekly) key = scores.weekly_epoch == c.weekly_epoch ? scores.weekly : not_this_week(scores.id);
  return text(std::to_string(boards_->place_of(kind, key)) + "|" + std::to_string(key.tickets));
}

// Answers last week's winners, followed by one row about the asking player. An unknown player
// still gets the winners, with zeros in that last row.
Answer BackendService::g_weeklywinners(const Form& f) {
  const std::string tag = tag_field(f);
  const std::int64_t last_week = cache().weekly_epoch - 1;
  nlohmann::json list = nlohmann::json::array();
  std::int64_t reward = 0, previous = 0;
  pool_->transact(false, [&](Transaction& tx) {
    auto winners = tx.exec("SELECT name, solo, tickets FROM weekly_winners WHERE epoch = $1 ORDER BY place",
                           {last_week});
    for (const auto& w : winners) list.push_back(nlohmann::json::array({w.text(0), w.integer(1) != 0, w.integer(2)}));
    auto player = find_player(tx, tag, false);
    if (!player) return;
    auto r = tx.exec("SELECT amount FROM rewards WHERE player_id = $1 AND epoch = $2", {player->id, last_week});
    if (!r.empty()) reward = r[0].integer(0);
    // Until the first weekly upload of the new week, last week's count is still in weekly_tickets;
    // after it, the count is in the prev fields. A player who sat last week out matches neither
    // and gets 0.
    if (player->weekly_epoch == last_week) previous = player->weekly_tickets;
    else if (player->prev_weekly_epoch == last_week) previous = player->prev_weekly_tickets;
  });
  // The game reads exactly three winners; a quiet week fills the rest with
  // empty rows.
  while (list.size() < 3) list.push_back(nlohmann::json::array({"", true, 0}));
  // The player's own row goes in after the padding, so it comes fourth when there are three
  // winners or fewer.
  list.push_back(nlohmann::json::array({reward, 0, previous}));
  return Answer{200, list.dump(), "application/json"};
}

// The three fields must be present but may be empty, and the players are recorded as sent, without
// a lookup in the players table.
Answer BackendService::u_online_match(const Form& f) {
  const std::string p1 = text_field(f, "p1", max_short_text);
  const std::string p2 = text_field(f, "p2", max_short_text);
  const std::string mode = text_field(f, "mode", max_short_text);
  pool_->transact(true, [&](Transaction& tx) {
    tx.exec("INSERT INTO online_matches (p1, p2, mode, at) VALUES ($1, $2, $3, $4)", {p1, p2, mode, clock_()});
  });
  return text("OK");
}

Answer BackendService::g_resettime(const Form& f) {
  const std::string* is_week = f.find("isWeek");
  if (!is_week || (*is_week != "0" && *is_week != "1")) throw BadRequest{"isWeek must be 0 or 1"};
  const Cache c = cache();
  const std::int64_t next = *is_week == "1" ? c.weekly_next : c.daily_next;
  // A reset that is due but not yet rolled over gives 0, not a negative time.
  const std::int64_t seconds = std::max<std::int64_t>(0, next - clock_());
  // Rounds up to whole minutes: 60 seconds give 1, 61 give 2, and 0 stays 0.
  return text(std::to_string((seconds + 59) / 60));
}

}  // namespace kv::backend
