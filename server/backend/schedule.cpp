/*
 * Parses reset times and computes the next daily or weekly reset after a given Unix time. Both
 * calculations split time into whole UTC days, add the configured minute, and step one period
 * ahead if the result is not later than the input. They rely on the fields being in range, which
 * the parsers ensure for the values they return.
 */
#include "schedule.h"

#include <array>
#include <cstdio>

#include "name_rules.h"

namespace kv::backend {

namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr std::array<const char*, 7> weekdays = {"monday", "tuesday",  "wednesday", "thursday",
                                                 "friday", "saturday", "sunday"};

// Rounds towards minus infinity, where `/` rounds towards zero: -1 second over 86400 gives day -1,
// not day 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::optional<int> ResetSchedule::parse_time(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1; };
  const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return std::nullopt;
  const int hours = h1 * 10 + h2, minutes = m1 * 10 + m2;
  if (hours > 23 || minutes > 59) return std::nullopt;
  // "07:30" gives 7 * 60 + 30 = 450.
  return hours * 60 + minutes;
}

std::optional<int> ResetSchedule::parse_weekday(std::string_view text) {
  const std::string lower = to_lower_ascii(text);
  for (int i = 0; i < 7; ++i) {
    const std::string_view day = weekdays[static_cast<std::size_t>(i)];
    // The length test keeps other prefixes out: "Wed" gives 2, "we" and "wedn" give nothing.
    if (lower == day || (lower.size() == 3 && day.substr(0, 3) == lower)) return i;
  }
  return std::nullopt;
}

bool ResetSchedule::set_weekly(std::string_view text) {
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return false;
  const auto day = parse_weekday(text.substr(0, space));
  const auto time = parse_time(text.substr(space + 1));
  // Both parts are parsed before either field is set, so a refused text leaves the schedule
  // unchanged.
  if (!day || !time) return false;
  weekly_weekday = *day;
  weekly_minute = *time;
  return true;
}

std::int64_t ResetSchedule::next_daily_after(std::int64_t t) const {
  std::int64_t candidate = floor_div(t, day_seconds) * day_seconds + daily_minute * 60;
  // `<=` makes the result strictly later: asked at the exact moment of a reset, it returns the
  // next day's.
  if (candidate <= t) candidate += day_seconds;
  return candidate;
}

std::int64_t ResetSchedule::next_weekly_after(std::int64_t t) const {
  const std::int64_t day = floor_div(t, day_seconds);
  // Adding 7 keeps days before 1970 from giving a negative remainder; the 3 makes day 0 a
  // Thursday.
  const std::int64_t weekday = ((day % 7) + 7 + 3) % 7;  // 1970-01-01 was a Thursday
  // For t = 0 and Monday 00:00, weekday is 3, so the target is day (0 - 3 + 7) % 7 = 4, Monday 5
  // January 1970.
  const std::int64_t target_day = day + (weekly_weekday - weekday + 7) % 7;
  std::int64_t candidate = target_day * day_seconds + weekly_minute * 60;
  if (candidate <= t) candidate += 7 * day_seconds;
  return candidate;
}

std::string ResetSchedule::describe() const {
  char text[64];
  std::snprintf(text, sizeof text, "daily %02d:%02d, weekly %s %02d:%02d", daily_minute / 60,
                daily_minute % 60, weekdays[static_cast<std::size_t>(weekly_weekday)], weekly_minute / 60,
                weekly_minute % 60);
  return text;
}

}  // namespace kv::backend
