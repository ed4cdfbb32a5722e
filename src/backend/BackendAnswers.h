#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the backend's text answers. Each returns nothing for an answer
// it cannot read whole, so a malformed answer changes nothing at all.

// Splits at "|"; an empty text gives one empty field.
std::vector<std::string> SplitAnswer(std::string_view text);
// A decimal integer with an optional sign, nothing else (no spaces).
std::optional<int> ParseAnswerInt(std::string_view text);
// The answer split at "|" into at least `count` integers (extra fields are
// ignored); nothing when fewer fields or a non-integer among the first ones.
std::optional<std::vector<int>> ParseAnswerInts(std::string_view text, std::size_t count);

struct ResetsAnswer {
  bool daily = false;
  bool weekly = false;
};
// "g_resets.php": "0" or "daily|weekly".
std::optional<ResetsAnswer> ParseResets(std::string_view text);

struct WeeklyRewardAnswer {
  int reward = 0;
  bool newWeek = false;
};
// "g_weeklyreward.php": "reward|newWeek".
std::optional<WeeklyRewardAnswer> ParseWeeklyReward(std::string_view text);

struct MyPlaceAnswer {
  int place = 0;
  int tickets = 0;
};
// "g_myleaderboard.php" / "g_myweekly.php": "place|tickets"; "ERROR" and
// empty give nothing.
std::optional<MyPlaceAnswer> ParseMyPlace(std::string_view text);

struct EventsAnswer {
  bool doubleTickets = false;
  bool halloween = false;
  bool christmas = false;
};
// "g_events.php": "doubleTickets|halloween|christmas".
std::optional<EventsAnswer> ParseEvents(std::string_view text);

// "g_resettime.php": minutes until the reset; unreadable text counts as 0.
int ParseResetTime(std::string_view text);

struct AdOptionsAnswer {
  bool useDefaultOnBP = true;
  bool preloadMatchAD = false;
  bool useH = false;
  bool useM = false;
  int reloadTimer = 15;
};
// "g_ad.php": five integers "a|b|c|d|f".
std::optional<AdOptionsAnswer> ParseAdOptions(std::string_view text);

// One row of a leaderboard answer.
struct LeaderboardEntry {
  std::string name;
  std::string place;  // 1-based rank as text
  int tickets = 0;
  bool isSolo = false;
};
// "g_topleaderboard.php" / "g_topweekly.php": a JSON array whose entries are
// [name, tickets, solo] by position. Anything that is not such JSON gives an
// empty list; an entry that cannot be read ends the list there.
std::vector<LeaderboardEntry> ParseLeaderboard(std::string_view text);

struct WeeklyWinnersAnswer {
  std::vector<LeaderboardEntry> winners;  // exactly three
  int rewardAmount = 0;
  int previousTickets = 0;
};
// "g_weeklywinners.php": three winners [name, solo, tickets], then
// [rewardAmount, -, previousTickets].
std::optional<WeeklyWinnersAnswer> ParseWeeklyWinners(std::string_view text);
