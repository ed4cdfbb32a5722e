/*
 * Creates the tables on SQLite or PostgreSQL and keeps the server-wide state and the daily and
 * weekly resets in them. migrate() has to run first, since the other queries expect its tables.
 * State is stored as text rows in server_state: write_state() upserts one key, and read_state()
 * turns the rows into a ServerState, passing the event, ad options and rewards through the checks
 * at the end. The two roll functions first try to step an epoch counter in those rows and do the
 * rest of the reset in the caller's transaction only when that succeeds.
 */
#include "store.h"

#include "form.h"

namespace kv::backend {

namespace {

// Version 1. The types are the common ground of both engines; only the key
// columns differ.
std::vector<std::string> schema_v1(Dialect dialect) {
  // SQLite fills in an INTEGER PRIMARY KEY by itself because it is the rowid; PostgreSQL needs
  // BIGSERIAL for the same effect.
  const std::string id = dialect == Dialect::sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
  // name_key is unique but may be NULL, and both engines allow many NULLs there, so unnamed
  // players do not collide. The primary keys of weekly_winners and rewards are the conflict
  // targets roll_weekly() names, so they must change together.
  return {
      "CREATE TABLE players ("
      " id " + id + ","
      " tag TEXT NOT NULL UNIQUE,"
      " name TEXT,"
      " name_key TEXT UNIQUE,"
      " name_changed_epoch BIGINT NOT NULL DEFAULT -1,"
      " platform TEXT NOT NULL DEFAULT '',"
      " version TEXT NOT NULL DEFAULT '',"
      " ads BIGINT NOT NULL DEFAULT 0,"
      " tickets BIGINT NOT NULL DEFAULT 0,"
      " tickets_at BIGINT NOT NULL DEFAULT 0,"
      " weekly_tickets BIGINT NOT NULL DEFAULT 0,"
      " weekly_at BIGINT NOT NULL DEFAULT 0,"
      " weekly_epoch BIGINT NOT NULL DEFAULT 0,"
      " prev_weekly_tickets BIGINT NOT NULL DEFAULT 0,"
      " prev_weekly_epoch BIGINT NOT NULL DEFAULT -1,"
      " week_told BIGINT NOT NULL DEFAULT 0,"
      " daily_told BIGINT NOT NULL DEFAULT 0,"
      " weekly_reset_told BIGINT NOT NULL DEFAULT 0,"
      " gametime BIGINT NOT NULL DEFAULT 0,"
      " startups BIGINT NOT NULL DEFAULT 0,"
      " solo BIGINT NOT NULL DEFAULT 1,"
      " stats TEXT NOT NULL DEFAULT '{}',"
      " created_at BIGINT NOT NULL DEFAULT 0,"
      " updated_at BIGINT NOT NULL DEFAULT 0)",
      "CREATE INDEX players_weekly ON players (weekly_epoch)",
      "CREATE TABLE weekly_winners ("
      " epoch BIGINT NOT NULL, place BIGINT NOT NULL, player_id BIGINT NOT NULL,"
      " name TEXT NOT NULL, solo BIGINT NOT NULL, tickets BIGINT NOT NULL,"
      " PRIMARY KEY (epoch, place))",
      "CREATE TABLE rewards ("
      " player_id BIGINT NOT NULL, epoch BIGINT NOT NULL, amount BIGINT NOT NULL,"
      " claimed_at BIGINT, PRIMARY KEY (player_id, epoch))",
      "CREATE TABLE online_matches (id " + id + ", p1 TEXT NOT NULL, p2 TEXT NOT NULL,"
      " mode TEXT NOT NULL, at BIGINT NOT NULL)",
      "CREATE TABLE refusals (id " + id + ", player_id BIGINT NOT NULL, script TEXT NOT NULL,"
      " sent BIGINT NOT NULL, kept BIGINT NOT NULL, reason TEXT NOT NULL, at BIGINT NOT NULL)",
      "CREATE TABLE server_state (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
  };
}

}  // namespace

// Empty parts are kept, so n separators give n + 1 parts: "a||b" gives three and an empty text
// gives one. The parsers below rely on this when they check the number of parts.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The version is read, the tables are created and the new version is written in one writing
// transaction, so the recorded version and the tables change together.
void migrate(DatabasePool& pool) {
  pool.transact(true, [&](Transaction& tx) {
    if (pool.dialect() == Dialect::postgres) {
      // Two processes starting together must not both create the tables.
      tx.exec("SELECT pg_advisory_xact_lock(746117)");
    }
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    auto rows = tx.exec("SELECT version FROM schema_version");
    // No row means a fresh database, which counts as version 0 and so passes through each step.
    std::int64_t version = rows.empty() ? 0 : rows[0].integer(0);
    if (version > schema_version) {
      throw DatabaseError("the database was written by a newer korvane-server (schema " +
                              std::to_string(version) + ")",
                          false);
    }
    if (version < 1) {
      for (const auto& sql : schema_v1(pool.dialect())) tx.exec(sql);
    }
    // Later versions add their steps here, each guarded by `version < N`.
    if (rows.empty()) {
      tx.exec("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{schema_version}});
    } else if (version != schema_version) {
      tx.exec("UPDATE schema_version SET version = $1", {std::int64_t{schema_version}});
    }
  });
}

// A missing row, an unknown key or a refused event, ad option or rewards text leaves the
// ServerState default in place, so this works on an empty table.
ServerState read_state(Transaction& tx) {
  ServerState state;
  for (const auto& row : tx.exec("SELECT key, value FROM server_state")) {
    const std::string key = row.text(0), value = row.text(1);
    // A number that does not parse becomes 0, which for the next reset times means not set.
    auto number = [&] { return parse_integer(value).value_or(0); };
    if (key == "daily_epoch") state.daily_epoch = number();
    else if (key == "daily_next") state.daily_next = number();
    else if (key == "weekly_epoch") state.weekly_epoch = number();
    else if (key == "weekly_next") state.weekly_next = number();
    else if (key == "schedule") state.schedule = value;
    else if (key == "event" && is_event_name(value)) state.event = value;
    else if (key == "ad_options" && is_ad_options(value)) state.ad_options = value;
    else if (key == "weekly_rewards") {
      if (auto r = parse_rewards(value)) state.weekly_rewards = *r;
    }
  }
  return state;
}

void write_state(Transaction& tx, const std::string& key, const std::string& value) {
  tx.exec("INSERT INTO server_state (key, value) VALUES ($1, $2) "
          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
          {key, value});
}

namespace {

// A compare-and-set on the state row. On PostgreSQL a second node's UPDATE
// waits for the first one's row lock and then finds the value changed, so a
// reset (and a week's rewards) happens once however many nodes are due.
bool advance_epoch(Transaction& tx, const std::string& key, std::int64_t expected) {
  // Creates the counter at '0' if it is missing, matching the 0 that read_state() reports for a
  // missing row; without it the UPDATE would find nothing on the very first reset.
  tx.exec("INSERT INTO server_state (key, value) VALUES ($1, '0') ON CONFLICT (key) DO NOTHING", {key});
  // The comparison is on text: with expected 7, only a row holding exactly '7' becomes '8'.
  // RETURNING yields a row only if the UPDATE matched, so an empty result means the epoch had
  // already moved.
  return !tx.exec("UPDATE server_state SET value = $1 WHERE key = $2 AND value = $3 RETURNING key",
                  {std::to_string(expected + 1), key, std::to_string(expected)})
              .empty();
}

}  // namespace

bool roll_daily(Transaction& tx, std::int64_t expected_epoch, std::optional<std::int64_t> next_at) {
  if (!advance_epoch(tx, "daily_epoch", expected_epoch)) return false;
  // Without a next time the stored one stays as it was.
  if (next_at) write_state(tx, "daily_next", std::to_string(*next_at));
  return true;
}

bool roll_weekly(Transaction& tx, std::int64_t expected_epoch, std::optional<std::int64_t> next_at,
                 const std::vector<std::int64_t>& rewards) {
  // This must come before the winners are picked: a caller that loses the step leaves without
  // writing winners or rewards.
  if (!advance_epoch(tx, "weekly_epoch", expected_epoch)) return false;
  // On equal tickets the smaller weekly_at wins, then the lower id, so the order is fully
  // determined. With 40 tickets each, weekly_at 100 is placed above weekly_at 200.
  auto winners = tx.exec(
      "SELECT id, name, solo, weekly_tickets FROM players "
      "WHERE weekly_epoch = $1 AND name IS NOT NULL AND weekly_tickets > 0 "
      "ORDER BY weekly_tickets DESC, weekly_at ASC, id ASC LIMIT 3",
      {expected_epoch});
  for (std::size_t place = 0; place < winners.size(); ++place) {
    const auto& w = winners[place];
    tx.exec("INSERT INTO weekly_winners (epoch, place, player_id, name, solo, tickets) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (epoch, place) DO NOTHING",
            {expected_epoch, static_cast<std::int64_t>(place + 1), w.integer(0), w.text(1), w.integer(2),
             w.integer(3)});
    // Places are stored from 1 but rewards are indexed from 0. With rewards {100, 50} the third
    // winner has index 2 and gets amount 0, so the win is recorded without a reward row.
    const std::int64_t amount = place < rewards.size() ? rewards[place] : 0;
    if (amount > 0) {
      tx.exec("INSERT INTO rewards (player_id, epoch, amount) VALUES ($1, $2, $3) "
              "ON CONFLICT (player_id, epoch) DO NOTHING",
              {w.integer(0), expected_epoch, amount});
    }
  }
  if (next_at) write_state(tx, "weekly_next", std::to_string(*next_at));
  return true;
}

bool is_event_name(const std::string& name) {
  return name == "none" || name == "halloween" || name == "christmas" || name == "double";
}

// The default "0|0|0|0|15" passes: five parts, four flags and a period in range.
bool is_ad_options(const std::string& text) {
  const auto parts = split(text, '|');
  if (parts.size() != 5) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (parts[i] != "0" && parts[i] != "1") return false;
  }
  const auto period = parse_integer(parts[4]);
  // Turning the number back into text accepts only its plain spelling: if "015" parses as 15, it
  // comes back as "15" and is refused.
  return period && *period >= 1 && *period <= 3600 && std::to_string(*period) == parts[4];
}

// All or nothing: "100,50" fails on the count, and one bad or out-of-range number refuses the
// whole text. Zero is allowed and makes roll_weekly() write no reward for that place.
std::optional<std::vector<std::int64_t>> parse_rewards(const std::string& text) {
  const auto parts = split(text, ',');
  if (parts.size() != 3) return std::nullopt;
  std::vector<std::int64_t> rewards;
  for (const auto& p : parts) {
    const auto n = parse_integer(p);
    if (!n || *n < 0 || *n > 1000000) return std::nullopt;
    rewards.push_back(*n);
  }
  return rewards;
}

// Writes the form parse_rewards() reads, so {100, 50, 25} becomes "100,50,25". An empty list gives
// an empty text, which parse_rewards() refuses.
std::string format_rewards(const std::vector<std::int64_t>& rewards) {
  std::string text;
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(rewards[i]);
  }
  return text;
}

}  // namespace kv::backend
