/*
 * Turns the backend's text answers into small typed structs. Bar-separated integers pass through
 * SplitAnswer, ParseAnswerInt and ParseAnswerInts. JSON answers pass through ParseJson, after
 * which At picks a value by position and IntOf, TextOf or FlagOf converts it. No state is shared:
 * each reader works on its argument alone. A failed step travels up as an empty optional, while
 * ParseResetTime turns it into 0 and ParseLeaderboard keeps the rows read so far.
 */
#include "backend/BackendAnswers.h"

#include <charconv>
#include <nlohmann/json.hpp>

std::vector<std::string> SplitAnswer(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, bar - start));
    // After a bar at the very end, start equals the size of the text. The next find gives npos and
    // substr still yields an empty view, so "3|" splits into "3" and "".
    start = bar + 1;
  }
}

std::optional<int> ParseAnswerInt(std::string_view text) {
  // from_chars takes a minus but no plus; a plus must not let a second sign through.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checking where from_chars stopped refuses trailing text: "12a" ends at the "a", not at the
  // end. A number too large for int comes back with an error code.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> ParseAnswerInts(std::string_view text, std::size_t count) {
  const std::vector<std::string> fields = SplitAnswer(text);
  if (fields.size() < count) return std::nullopt;
  std::vector<int> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<int> v = ParseAnswerInt(fields[i]);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

std::optional<ResetsAnswer> ParseResets(std::string_view text) {
  // A lone "0" has one field and would fail the two-field read below, so it is answered first,
  // with both flags false.
  if (text == "0") return ResetsAnswer{};
  const auto v = ParseAnswerInts(text, 2);
  if (!v) return std::nullopt;
  // Only the exact value 1 sets a flag: "2|1" gives daily false and weekly true.
  return ResetsAnswer{(*v)[0] == 1, (*v)[1] == 1};
}

std::optional<WeeklyRewardAnswer> ParseWeeklyReward(std::string_view text) {
  const auto v = ParseAnswerInts(text, 2);
  if (!v) return std::nullopt;
  return WeeklyRewardAnswer{(*v)[0], (*v)[1] == 1};
}

std::optional<MyPlaceAnswer> ParseMyPlace(std::string_view text) {
  if (text.empty() || text == "ERROR") return std::nullopt;
  const auto v = ParseAnswerInts(text, 2);
  if (!v) return std::nullopt;
  return MyPlaceAnswer{(*v)[0], (*v)[1]};
}

std::optional<EventsAnswer> ParseEvents(std::string_view text) {
  const auto v = ParseAnswerInts(text, 3);
  if (!v) return std::nullopt;
  return EventsAnswer{(*v)[0] == 1, (*v)[1] == 1, (*v)[2] == 1};
}

int ParseResetTime(std::string_view text) { return ParseAnswerInt(text).value_or(0); }

std::optional<AdOptionsAnswer> ParseAdOptions(std::string_view text) {
  const auto v = ParseAnswerInts(text, 5);
  if (!v) return std::nullopt;
  AdOptionsAnswer a;
  a.useDefaultOnBP = (*v)[0] == 1;
  a.preloadMatchAD = (*v)[1] == 1;
  a.useH = (*v)[2] == 1;
  a.useM = (*v)[3] == 1;
  a.reloadTimer = (*v)[4];
  return a;
}

namespace {

// Objects keep their keys in the order of the text, since entries are read by position.
using json = nlohmann::ordered_json;

// The value at a position of an entry that is an array or an object (an
// object's values in their order).
const json* At(const json& entry, std::size_t index) {
  // The result points into the entry, so the parsed document must outlive it. A position past the
  // end gives null, which the readers below turn into nothing.
  if (entry.is_array()) return index < entry.size() ? &entry[index] : nullptr;
  if (entry.is_object()) {
    std::size_t i = 0;
    for (auto it = entry.begin(); it != entry.end(); ++it, ++i)
      if (i == index) return &*it;
  }
  return nullptr;
}

std::optional<int> IntOf(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer()) {
    const auto n = v->get<long long>();
    // JSON integers are held in 64 bits, so 3000000000 gets this far and is refused instead of
    // being cut down to 32 bits.
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int>(n);
  }
  // A number sent as text, such as "12", is accepted under the rules of ParseAnswerInt. A fraction
  // such as 1.5 falls through to nothing.
  if (v->is_string()) return ParseAnswerInt(v->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> TextOf(const json* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> FlagOf(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  // Any nonzero number counts as true here, so 2 is true, unlike in the bar-separated answers.
  if (const auto n = IntOf(v)) return *n != 0;
  return std::nullopt;
}

std::optional<json> ParseJson(std::string_view text) {
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

std::vector<LeaderboardEntry> ParseLeaderboard(std::string_view text) {
  std::vector<LeaderboardEntry> entries;
  const std::optional<json> parsed = ParseJson(text);
  if (!parsed || !parsed->is_array()) return entries;
  for (std::size_t i = 0; i < parsed->size(); ++i) {
    const json& e = (*parsed)[i];
    const auto name = TextOf(At(e, 0));
    const auto tickets = IntOf(At(e, 1));
    const auto solo = FlagOf(At(e, 2));
    // Stopping, rather than skipping the row, keeps the ranks without gaps, because each place is
    // i + 1.
    if (!name || !tickets || !solo) break;
    entries.push_back(LeaderboardEntry{*name, std::to_string(i + 1), *tickets, *solo});
  }
  return entries;
}

std::optional<WeeklyWinnersAnswer> ParseWeeklyWinners(std::string_view text) {
  const std::optional<json> parsed = ParseJson(text);
  // Positions 0 to 3 are indexed below without a further check, so a shorter array has to be
  // refused here.
  if (!parsed || !parsed->is_array() || parsed->size() < 4) return std::nullopt;
  WeeklyWinnersAnswer answer;
  for (std::size_t i = 0; i < 3; ++i) {
    const json& e = (*parsed)[i];
    const auto name = TextOf(At(e, 0));
    // The order differs from ParseLeaderboard: solo comes second and the tickets third.
    const auto solo = FlagOf(At(e, 1));
    const auto tickets = IntOf(At(e, 2));
    // One bad winner discards the whole answer, which keeps the list at three.
    if (!name || !solo || !tickets) return std::nullopt;
    answer.winners.push_back(LeaderboardEntry{*name, std::to_string(i + 1), *tickets, *solo});
  }
  const json& last = (*parsed)[3];
  const auto reward = IntOf(At(last, 0));
  // Position 1 is skipped: [50, 0, 12] gives a reward of 50 and 12 previous tickets.
  const auto previous = IntOf(At(last, 2));
  if (!reward || !previous) return std::nullopt;
  answer.rewardAmount = *reward;
  answer.previousTickets = *previous;
  return answer;
}
