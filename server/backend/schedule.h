#pragma once
// The daily and weekly reset times, in UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::backend {

struct ResetSchedule {
  int daily_minute = 0;    // minute of the day, 0..1439
  int weekly_weekday = 0;  // 0 = Monday .. 6 = Sunday
  int weekly_minute = 0;

  // "HH:MM", 00:00 to 23:59.
  static std::optional<int> parse_time(std::string_view text);
  // "monday" .. "sunday", or the first three letters, any case.
  static std::optional<int> parse_weekday(std::string_view text);
  // "DAY HH:MM", for example "monday 00:00".
  bool set_weekly(std::string_view text);

  std::int64_t next_daily_after(std::int64_t unix_seconds) const;
  std::int64_t next_weekly_after(std::int64_t unix_seconds) const;
  std::string describe() const;
};

}  // namespace kv::backend
