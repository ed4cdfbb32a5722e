// libFuzzer target for the readers of the backend's answers. The first byte
// picks the reader, the rest is the answer text. Besides never crashing, a
// reader must keep the promises its callers rely on: "|" fields join back to
// the text, a read answer has all its values, and leaderboard places count
// up from 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/BackendAnswers.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckSplit(std::string_view text) {
  const auto fields = SplitAnswer(text);
  Check(!fields.empty());
  std::string joined;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += '|';
    joined += fields[i];
  }
  Check(joined == text);
}

void CheckInt(std::string_view text) {
  const auto value = ParseAnswerInt(text);
  if (!value) return;
  // Whatever was read must be the decimal number the text spells.
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  Check(!digits.empty());
  long long spelled = 0;
  for (const char c : digits) {
    Check(c >= '0' && c <= '9');
    spelled = spelled * 10 + (c - '0');
    Check(spelled <= 2147483648LL);
  }
  Check((negative ? -spelled : spelled) == *value);
}

void CheckInts(std::string_view text, std::size_t count) {
  const auto values = ParseAnswerInts(text, count);
  if (values) Check(values->size() == count);
}

void CheckPlaces(const std::vector<LeaderboardEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) Check(entries[i].place == std::to_string(i + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 10) {
    case 0: CheckSplit(text); break;
    case 1: CheckInt(text); break;
    case 2: CheckInts(text, static_cast<std::size_t>(data[0] / 10 % 8)); break;
    case 3: (void)ParseResets(text); (void)ParseWeeklyReward(text); break;
    case 4: {
      const auto mine = ParseMyPlace(text);
      if (text == "ERROR" || text.empty()) Check(!mine);
      break;
    }
    case 5: (void)ParseEvents(text); break;
    case 6: (void)ParseResetTime(text); break;
    case 7: (void)ParseAdOptions(text); break;
    case 8: CheckPlaces(ParseLeaderboard(text)); break;
    default: {
      const auto winners = ParseWeeklyWinners(text);
      if (winners) {
        Check(winners->winners.size() == 3);
        CheckPlaces(winners->winners);
      }
      break;
    }
  }
  return 0;
}
