/*
 * Checks how the client turns backend answers, either text split by "|" or JSON, into typed
 * values. Most parsers return an empty optional when an answer cannot be read, while the reset
 * time falls back to 0 and the leaderboard to the entries read so far. The last test covers the
 * waiting time between failed attempts, whose state the caller holds. The tests call the parsers
 * directly on literal strings, so they need no scene and no server.
 */
#include <gtest/gtest.h>

#include "backend/BackendAnswers.h"
#include "backend/BackendRequests.h"

TEST(BackendAnswers, IntegersAndSplitting) {
  EXPECT_EQ(ParseAnswerInt("42"), 42);
  EXPECT_EQ(ParseAnswerInt("-3"), -3);
  EXPECT_EQ(ParseAnswerInt("+3"), 3);
  // One sign at most, with a digit after it, and the value must fit an int, which 99999999999 does
  // not.
  for (const char* bad : {"", " 1", "1 ", "1.5", "x", "99999999999", "-", "+", "+-5", "--5"}) EXPECT_FALSE(ParseAnswerInt(bad)) << bad;
  EXPECT_EQ(SplitAnswer("a||b"), (std::vector<std::string>{"a", "", "b"}));
  // Empty parts are kept, so even an empty answer splits into one part and the result is never an
  // empty list here.
  EXPECT_EQ(SplitAnswer(""), (std::vector<std::string>{""}));
  EXPECT_FALSE(ParseAnswerInts("1|x|3", 3));
  // The count is a minimum: too few fields or an unreadable one among them fail the whole answer,
  // while a surplus field such as the 9 below is ignored.
  EXPECT_FALSE(ParseAnswerInts("1|2", 3));
  EXPECT_EQ(ParseAnswerInts("1|2|3|9", 3), (std::vector<int>{1, 2, 3}));
}

TEST(BackendAnswers, Resets) {
  // A lone "0" is a complete answer meaning no reset, but a lone "1" is unreadable because it does
  // not say which reset is due. The daily and weekly columns count only where readable is true.
  struct Case {
    const char* text;
    bool readable, daily, weekly;
  } cases[] = {
      {"1|1", true, true, true}, {"0|1", true, false, true}, {"1|0", true, true, false},
      {"0", true, false, false}, {"1", false, false, false}, {"", false, false, false},
      {"ERROR", false, false, false}, {"1|x", false, false, false},
  };
  for (const Case& c : cases) {
    const auto r = ParseResets(c.text);
    // ASSERT rather than EXPECT, since a mismatch here would let the lines below dereference an
    // empty optional.
    ASSERT_EQ(r.has_value(), c.readable) << c.text;
    if (!r) continue;
    EXPECT_EQ(r->daily, c.daily) << c.text;
    EXPECT_EQ(r->weekly, c.weekly) << c.text;
  }
}

TEST(BackendAnswers, WeeklyRewardOwnPlaceEventsAndTimers) {
  EXPECT_EQ(ParseWeeklyReward("0|1")->reward, 0);
  EXPECT_TRUE(ParseWeeklyReward("0|1")->newWeek);
  EXPECT_EQ(ParseWeeklyReward("25|0")->reward, 25);
  EXPECT_FALSE(ParseWeeklyReward("25|0")->newWeek);
  EXPECT_FALSE(ParseWeeklyReward("25"));
  EXPECT_FALSE(ParseWeeklyReward("25|x"));

  EXPECT_FALSE(ParseMyPlace("ERROR"));
  EXPECT_FALSE(ParseMyPlace(""));
  EXPECT_FALSE(ParseMyPlace("3"));
  EXPECT_EQ(ParseMyPlace("3|150")->place, 3);
  EXPECT_EQ(ParseMyPlace("3|150")->tickets, 150);

  EXPECT_FALSE(ParseEvents("1|1"));
  EXPECT_FALSE(ParseEvents("a|b|c"));
  // Christmas is the third field; all three must be integers for the answer to count.
  const auto e = ParseEvents("0|0|1");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->christmas);
  EXPECT_FALSE(e->halloween || e->doubleTickets);

  EXPECT_EQ(ParseResetTime("125"), 125);
  // No optional here: unreadable text gives 0, the same value a real "0" would give.
  EXPECT_EQ(ParseResetTime("soon"), 0);
  EXPECT_EQ(ParseResetTime(""), 0);

  // Four 0/1 flags come first and the timer last; without the fifth field the whole answer is
  // refused.
  const auto ad = ParseAdOptions("0|1|1|0|30");
  ASSERT_TRUE(ad);
  EXPECT_FALSE(ad->useDefaultOnBP);
  EXPECT_TRUE(ad->preloadMatchAD);
  EXPECT_TRUE(ad->useH);
  EXPECT_FALSE(ad->useM);
  EXPECT_EQ(ad->reloadTimer, 30);
  EXPECT_FALSE(ParseAdOptions("0|1|1|0"));
}

TEST(BackendAnswers, LeaderboardJson) {
  // An entry may be an array of name, tickets and solo flag, or an object with the keys n, t and
  // s. The place is not sent but counted from the position, starting at 1, and kept as text.
  const auto list = ParseLeaderboard(R"([["Ada", 120, true], {"n": "Bob", "t": "95", "s": false}, ["Cy", 3, 0]])");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "Ada");
  EXPECT_EQ(list[0].place, "1");
  EXPECT_EQ(list[0].tickets, 120);
  EXPECT_TRUE(list[0].isSolo);
  EXPECT_EQ(list[1].name, "Bob");
  EXPECT_EQ(list[1].tickets, 95);  // tickets given as text
  EXPECT_FALSE(list[1].isSolo);
  EXPECT_EQ(list[2].place, "3");

  EXPECT_TRUE(ParseLeaderboard("not json").empty());
  EXPECT_TRUE(ParseLeaderboard(R"({"a": 1})").empty());
  // An unreadable entry ends the list; the entries before it stay.
  EXPECT_EQ(ParseLeaderboard(R"([["Ada", 1, true], ["Bob"], ["Cy", 2, true]])").size(), 1u);
}

TEST(BackendAnswers, WeeklyWinnersJson) {
  // The solo flag comes before the tickets here, unlike in the leaderboard. The first three
  // entries are winners, and an empty name still fills its slot. The fourth carries the reward
  // amount first and the previous tickets last, so [25, 0, "180"] gives 25 and 180.
  const auto w = ParseWeeklyWinners(R"([["Ada", true, 300], ["Bob", false, "200"], ["", true, 0], [25, 0, "180"]])");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->winners.size(), 3u);
  EXPECT_EQ(w->winners[0].name, "Ada");
  EXPECT_EQ(w->winners[0].tickets, 300);
  EXPECT_TRUE(w->winners[0].isSolo);
  EXPECT_EQ(w->winners[1].tickets, 200);
  EXPECT_FALSE(w->winners[1].isSolo);
  EXPECT_EQ(w->rewardAmount, 25);
  EXPECT_EQ(w->previousTickets, 180);

  EXPECT_FALSE(ParseWeeklyWinners(R"([["Ada", true, 300], ["Bob", false, 200], ["", true, 0]])"));
  EXPECT_FALSE(ParseWeeklyWinners("ERROR"));
  // The fourth entry is required and its amount must be a number; otherwise the winners are
  // dropped as well.
  EXPECT_FALSE(ParseWeeklyWinners(R"([["Ada", true, 300], ["Bob", false, 200], ["", true, 0], ["x", 0, 1]])"));
}

TEST(BackendAnswers, RetryDelaysGrowToEleven) {
  float next = 5;
  std::vector<float> delays;
  // Each call returns the current delay and raises next by 2 up to 11. The exact float comparison
  // holds because small whole numbers have exact float values.
  for (int i = 0; i < 6; ++i) delays.push_back(NextFailureDelay(next));
  EXPECT_EQ(delays, (std::vector<float>{5, 7, 9, 11, 11, 11}));
}
