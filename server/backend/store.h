#pragma once
// The schema, its migrations and the server-wide state rows, shared by the
// server and the admin command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database.h"

namespace kv::backend {

inline constexpr int schema_version = 1;

// Creates the tables on an empty database and brings an older one up to
// date; refuses a database written by a newer server.
void migrate(DatabasePool& pool);

struct ServerState {
  std::int64_t daily_epoch = 0;
  std::int64_t daily_next = 0;  // unix seconds of the next scheduled reset; 0 = not set
  std::int64_t weekly_epoch = 0;
  std::int64_t weekly_next = 0;
  std::string schedule;          // the schedule the next times were computed with
  std::string event = "none";    // none, halloween, christmas, double
  std::string ad_options = "0|0|0|0|15";
  std::vector<std::int64_t> weekly_rewards = {100, 50, 25};
};

ServerState read_state(Transaction& tx);
void write_state(Transaction& tx, const std::string& key, const std::string& value);

// Starts the next day when the state still shows `expected_epoch`; false when
// another process got there first.
bool roll_daily(Transaction& tx, std::int64_t expected_epoch, std::optional<std::int64_t> next_at);

// Closes the week `expected_epoch`: its three best named players become the
// week's winners and get the week's rewards (once: a week's winners and
// rewards are keyed by the week), then the next week starts.
bool roll_weekly(Transaction& tx, std::int64_t expected_epoch, std::optional<std::int64_t> next_at,
                 const std::vector<std::int64_t>& rewards);

// Event names as the operator types them.
bool is_event_name(const std::string& name);
// "A|B|C|D|F": four flags (0 or 1) and the reload period in seconds (1..3600).
bool is_ad_options(const std::string& text);
// "100,50,25": three non-negative rewards.
std::optional<std::vector<std::int64_t>> parse_rewards(const std::string& text);
std::string format_rewards(const std::vector<std::int64_t>& rewards);

std::vector<std::string> split(const std::string& text, char separator);

}  // namespace kv::backend
