// The server's building blocks: name rules, form decoding, request heads,
// reset times, grouped SQLite writes and the order-statistic boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "form.h"
#include "http_request.h"
#include "leaderboard_index.h"
#include "name_rules.h"
#include "schedule.h"
#include "test_database.h"

using namespace kv;
using namespace kv::backend;

namespace {

// Parsing the list strips carriage returns, drops blank lines, removes blanks inside a line and
// upper-cases the rest, so "  bit ch " is stored as BITCH. The checks below then rely on a match
// that ignores case and finds a word anywhere inside the name.
TEST(NameRules, FollowTheNameScreen) {
  NameRules rules(NameRules::parse_word_list("shit\r\n\n  bit ch \nfuck\n"));
  EXPECT_EQ(rules.offensive_words(), (std::vector<std::string>{"SHIT", "BITCH", "FUCK"}));
  struct Case {
    const char* name;
    NameVerdict verdict;
  };
  // The first four rows pin the length limits: 4 characters are too few, 5 and 15 pass, 16 are too
  // many. Length is judged before the alphabet and counted in characters, which is why four
  // two-byte letters give too_short, not not_allowed. The later rows hide a reserved or offensive
  // word at the start, middle or end of a name, in mixed case.
  const Case cases[] = {
      {"Abcd", NameVerdict::too_short},
      {"Abcde", NameVerdict::ok},
      {"Abcdefghijklmno", NameVerdict::ok},
      {"Abcdefghijklmnop", NameVerdict::too_long},
      {"J\xC3\xBCrgen", NameVerdict::not_allowed},  // six characters, but not A-Z
      {"\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", NameVerdict::too_short},  // four characters, eight bytes
      {"Bob Smith", NameVerdict::not_allowed},
      {"Bob_Smith", NameVerdict::not_allowed},
      {"12345", NameVerdict::ok},
      {"superadmin1", NameVerdict::not_allowed},
      {"EDITORx", NameVerdict::not_allowed},
      {"xxGuEsTxx", NameVerdict::not_allowed},
      {"creator", NameVerdict::not_allowed},
      {"NoneOfYou", NameVerdict::not_allowed},
      {"noNAMEabc", NameVerdict::not_allowed},
      {"myAnonymous", NameVerdict::not_allowed},
      {"BullShitter", NameVerdict::not_allowed},
      {"xxBITCHxx", NameVerdict::not_allowed},
      {"Sunshine", NameVerdict::ok},
  };
  for (const auto& c : cases) EXPECT_EQ(rules.check(c.name), c.verdict) << c.name;
  EXPECT_TRUE(NameRules::array_has({"Admin"}, "myadmin"));
  EXPECT_FALSE(NameRules::array_has({"Administrator"}, "admin"));  // the entry must lie inside the word
}

// Checks the list that ships with the server, not a made-up one, so an edit to the data file that
// breaks the name check fails here.
TEST(NameRules, ShippedWordListHasNoEmptyLine) {
  NameRules rules;
  ASSERT_TRUE(rules.load_offensive_words(std::string(KORVANE_DATA_DIR) + "/offensive_words.txt"));
  EXPECT_GT(rules.offensive_words().size(), 20u);
  // An empty word lies inside every name, so a single blank entry could refuse them all. The check
  // of "Sunshine" below proves the same from the other side.
  for (const auto& w : rules.offensive_words()) EXPECT_FALSE(w.empty());
  EXPECT_EQ(rules.check("Sunshine"), NameVerdict::ok);
  // A missing file must be reported as false, so that the caller can tell it from a list that was
  // read.
  EXPECT_FALSE(rules.load_offensive_words("/nonexistent/words.txt"));
}

// Both escapes and plus signs are decoded: %2B becomes a real plus, while a bare plus becomes a
// blank. A field without an equals sign counts as present with an empty value, and the empty piece
// between two ampersands is skipped, which leaves five fields.
TEST(Form, DecodesUrlEncodedBodies) {
  FormLimits limits;
  std::string error;
  auto form = parse_urlencoded("tag=a%2Bb&name=Bob+by&empty=&flag&&x=%C3%BC", limits, &error);
  ASSERT_TRUE(form) << error;
  EXPECT_EQ(*form->find("tag"), "a+b");
  EXPECT_EQ(*form->find("name"), "Bob by");
  EXPECT_EQ(*form->find("empty"), "");
  EXPECT_EQ(*form->find("flag"), "");
  EXPECT_EQ(*form->find("x"), "\xC3\xBC");
  EXPECT_EQ(form->size(), 5u);
  EXPECT_TRUE(parse_urlencoded("", limits, &error));
  // Encodes a name and a value made of the very characters that separate fields, then parses them
  // back. If url_encode left an ampersand, equals sign or percent sign as it is, the parser would
  // split the body in the wrong place and the lookup would miss.
  EXPECT_EQ(*parse_urlencoded(url_encode("a&b=c d%") + "=" + url_encode("'; --\n"), limits, &error)->find("a&b=c d%"),
            "'; --\n");
}

TEST(Form, RefusesMalformedAndOversizedBodies) {
  FormLimits limits;
  limits.max_fields = 3;
  limits.max_name_bytes = 8;
  limits.max_value_bytes = 10;
  // Broken rules in order: three bad percent escapes, an empty name, a repeated name, four fields
  // where three are allowed, a ten-byte name against a limit of eight, and an eleven-byte value
  // against a limit of ten. The last body reaches eleven bytes through escapes.
  const char* bad[] = {"a=%", "a=%4", "a=%zz", "=x", "a=1&a=2", "a=1&b=2&c=3&d=4", "longername=1", "a=12345678901",
                       "a=%41%41%41%41%41%41%41%41%41%41%41"};
  std::string error;
  for (const char* body : bad) EXPECT_FALSE(parse_urlencoded(body, limits, &error)) << body;
  // The limits are inclusive: a value of exactly ten bytes and exactly three fields still pass.
  EXPECT_TRUE(parse_urlencoded("a=1234567890&b=2&c=3", limits, &error));
}

TEST(Form, CleanTextAndIntegers) {
  EXPECT_TRUE(is_clean_text("plain 'text' \xC3\xBC \xF0\x9F\x98\x80"));
  // Control characters are refused along with bytes that are not valid UTF-8: a lead byte with
  // nothing after it, an overlong form, an encoded surrogate and a byte that UTF-8 never uses. C2
  // 85 is well-formed but encodes a control character, so checking the encoding alone would let it
  // through.
  for (const char* t : {"tab\there", "nl\n", "\x7F", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xC2\x85", "\xFF"}) {
    EXPECT_FALSE(is_clean_text(t)) << t;
  }
  EXPECT_EQ(parse_integer("42"), 42);
  EXPECT_EQ(parse_integer("-7"), -7);
  // Only an optional minus sign and digits are accepted, with no blanks around them. The 19-digit
  // number would fit a signed 64-bit integer and is refused all the same, so the accepted range is
  // narrower than that type.
  for (const char* t : {"", "-", "+1", " 1", "1 ", "1.5", "0x10", "1234567890123456789"}) {
    EXPECT_FALSE(parse_integer(t)) << t;
  }
}

// parse_head sees whatever bytes have arrived so far and must choose between waiting for more,
// accepting and refusing with an HTTP status. The two numbers passed to it cap the head at 8192
// bytes and the announced body at 16384.
TEST(HttpHead, ParsesWhatArrivedAndRefusesWhatCannotBeServed) {
  struct Case {
    std::string data;
    HeadStatus status;
    int http_status;
  };
  const std::string big(9000, 'a');
  // Two pairs matter most here. A transfer coding is refused with 411 even when a length comes
  // with it, since the two could disagree on where the body ends. An oversized head is refused
  // both when finished and when its end has not arrived, so a client cannot make the server buffer
  // without limit.
  const Case cases[] = {
      {"POST /u_users.php HTTP/1.1\r\nHost: x\r\nContent-Le", HeadStatus::incomplete, 0},
      {"POST /u_users.php HTTP/1.1\r\nContent-Length: 5\r\n\r\n", HeadStatus::complete, 0},
      {"\r\nPOST / HTTP/1.0\r\n\r\n", HeadStatus::complete, 0},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", HeadStatus::refused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", HeadStatus::refused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 99999\r\n\r\n", HeadStatus::refused, 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", HeadStatus::refused, 411},
      {"POST / HTTP/1.1\r\n folded: x\r\n\r\n", HeadStatus::refused, 400},
      {"POST / HTTP/1.1\r\nNo colon\r\n\r\n", HeadStatus::refused, 400},
      {"POST /a b HTTP/1.1\r\n\r\n", HeadStatus::refused, 400},
      {"POST / HTTP/2.0\r\n\r\n", HeadStatus::refused, 505},
      {"POST / HTTP/1.1\r\nX: " + big + "\r\n\r\n", HeadStatus::refused, 431},
      {"POST / HTTP/1.1\r\nX: " + big, HeadStatus::refused, 431},
  };
  for (const auto& c : cases) {
    HttpHead head;
    const HeadResult r = parse_head(c.data, 8192, 16384, head);
    EXPECT_EQ(r.status, c.status) << c.data.substr(0, 80);
    EXPECT_EQ(r.http_status, c.http_status) << c.data.substr(0, 80);
    // The reason text is filled exactly when the head is refused, never for a complete or
    // incomplete one.
    EXPECT_EQ(r.why.empty(), r.status != HeadStatus::refused);
  }

  HttpHead head;
  // An absolute target must be cut down to its path, without host or query, and header names must
  // match in any case. The four letters after the three body bytes belong to the next request on
  // the same connection.
  const std::string two = "POST http://host/g_my.php?x=1 HTTP/1.0\r\nconnection: Keep-Alive\r\n"
                          "CONTENT-TYPE: text/plain\r\nExpect: 100-continue\r\ncontent-length: 3\r\n\r\nabcPOST";
  ASSERT_EQ(parse_head(two, 8192, 16384, head).status, HeadStatus::complete);
  EXPECT_EQ(head.method, "POST");
  EXPECT_EQ(head.path, "/g_my.php");
  EXPECT_EQ(head.minor_version, 0);
  EXPECT_TRUE(head.keep_alive);
  EXPECT_TRUE(head.expect_continue);
  EXPECT_EQ(head.content_type, "text/plain");
  EXPECT_EQ(head.content_length, 3u);
  // head_bytes is the offset at which the body starts, so head and content_length together mark
  // where the next request begins.
  EXPECT_EQ(two.substr(head.head_bytes, head.content_length), "abc");
  // No length: an empty body, not one that waits for the connection to end.
  ASSERT_EQ(parse_head("POST / HTTP/1.1\r\nConnection: close\r\n\r\n", 8192, 16384, head).status,
            HeadStatus::complete);
  // The same head object still holds length 3 and keep_alive from the parse above, so these two
  // checks also show that parse_head resets what it does not find.
  EXPECT_EQ(head.content_length, 0u);
  EXPECT_FALSE(head.keep_alive);
  ASSERT_EQ(parse_head("POST / HTTP/1.0\r\n\r\n", 8192, 16384, head).status, HeadStatus::complete);
  // Without a Connection header, version 1.0 means the connection closes; the 1.0 request above
  // stayed open only because it asked to.
  EXPECT_FALSE(head.keep_alive);
}

// The line break directly before a boundary belongs to the boundary, while one inside a value is
// kept: "a", a break and "b" come back whole. Text before the first boundary is ignored.
TEST(HttpBody, MultipartAndUrlEncodedForms) {
  const std::string type = "multipart/form-data; boundary=\"XyZ\"";
  // The second part puts filename ahead of name. A careless search for "name=" would hit the end
  // of "filename=" and call the field f.txt instead of tickets.
  const std::string body =
      "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"tag\"\r\n\r\na\r\nb\r\n"
      "--XyZ\r\ncontent-disposition: form-data; filename=\"f.txt\"; name=\"tickets\"\r\nContent-Type: text/plain\r\n"
      "\r\n40\r\n--XyZ--\r\n";
  std::string error;
  auto form = parse_body(type, body, FormLimits{}, &error);
  ASSERT_TRUE(form) << error;
  ASSERT_EQ(form->size(), 2u);
  EXPECT_EQ(*form->find("tag"), "a\r\nb");
  EXPECT_EQ(*form->find("tickets"), "40");

  const std::string part = "--XyZ\r\nContent-Disposition: form-data; name=\"tag\"\r\n\r\na\r\n";
  // The 300-byte value is over the default limit, which shows that multipart values are held to
  // FormLimits just as URL-encoded ones are.
  const std::string refused[] = {
      part,                                                                         // no end
      part + part + "--XyZ--",                                                      // duplicate
      "--XyZ\r\nContent-Disposition: form-data; filename=\"tag\"\r\n\r\na\r\n--XyZ--",  // no name
      "--XyZ\r\nContent-Disposition: form-data; name=\"tag\"\r\n\r\n" + std::string(300, 'v') + "\r\n--XyZ--",
      "no boundary at all",
  };
  for (const auto& b : refused) {
    // Cleared for each body, so a message left over from the one before cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(parse_body(type, b, FormLimits{}, &error)) << b;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(parse_body("multipart/form-data", part + "--XyZ--", FormLimits{}, &error));  // no boundary given

  form = parse_body("application/x-www-form-urlencoded; charset=utf-8", "tag=a%20b&x=", FormLimits{}, &error);
  ASSERT_TRUE(form);
  EXPECT_EQ(*form->find("tag"), "a b");
  // No content type and no body is a valid request without fields, not an error.
  form = parse_body("", "", FormLimits{}, &error);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->size(), 0u);
}

// The defaults are midnight UTC each day and Monday midnight each week: from Wednesday noon that
// is 12 hours, and 4 days and 12 hours.
TEST(Schedule, NextResetsInUtc) {
  ResetSchedule s;
  const std::int64_t wednesday_noon = 1798027200;  // 2026-12-23 12:00 UTC
  EXPECT_EQ(s.next_daily_after(wednesday_noon), wednesday_noon + 12 * 3600);
  EXPECT_EQ(s.next_weekly_after(wednesday_noon), wednesday_noon + 4 * 86400 + 12 * 3600);
  // Exactly at the reset time the next one is a full period away.
  EXPECT_EQ(s.next_daily_after(wednesday_noon + 12 * 3600), wednesday_noon + 36 * 3600);
  s.daily_minute = *ResetSchedule::parse_time("13:30");
  EXPECT_EQ(s.next_daily_after(wednesday_noon), wednesday_noon + 90 * 60);
  ASSERT_TRUE(s.set_weekly("Wed 12:00"));
  // "After" is strict: one second before the reset time gives that very time, while the reset time
  // itself gives the one seven days later. Otherwise a reset that has just run would be due again
  // at once.
  EXPECT_EQ(s.next_weekly_after(wednesday_noon - 1), wednesday_noon);
  EXPECT_EQ(s.next_weekly_after(wednesday_noon), wednesday_noon + 7 * 86400);
  // Hours need two digits and a colon, so "1:00" is refused as well as times past the end of the
  // day.
  for (const char* t : {"24:00", "12:60", "1:00", "12-00", ""}) EXPECT_FALSE(ResetSchedule::parse_time(t)) << t;
  EXPECT_FALSE(s.set_weekly("someday 10:00"));
  EXPECT_FALSE(s.set_weekly("monday"));
}

// Twelve threads write through one pool at once, and some transactions fail after their first
// insert. Where writes are grouped into one commit, undoing a failed one must leave its neighbours
// in the group untouched.
TEST(DatabasePool, ConcurrentWritesCommitTogetherAndAFailingOneIsUndoneAlone) {
  kv::backend::test::TestDatabase db;
  DatabasePool pool(db.address(), 4);
  pool.transact(true, [](Transaction& tx) { tx.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"); });
  constexpr int threads = 12, writes = 60;
  std::atomic<int> refused{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < writes; ++i) {
        // Gives each write its own key, from which the write number can be read back: thread 11,
        // write 59 uses 11059, and the remainder by 1000 is 59.
        const std::int64_t k = t * 1000 + i;
        try {
          pool.transact(true, [&](Transaction& tx) {
            tx.exec("INSERT INTO t (k, v) VALUES ($1, 'kept')", {k});
            // Thrown after the insert has succeeded, so there is a row to undo. The next line
            // fails inside the database instead, which covers the other way out of a transaction.
            if (i % 7 == 3) throw std::runtime_error("changed its mind");
            if (i % 7 == 5) tx.exec("INSERT INTO t (k, v) VALUES ($1, 'twice')", {k});  // a unique violation
          });
        } catch (const std::exception&) {
          // Caught within the worker, because an exception that leaves a thread function ends the
          // whole process.
          ++refused;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  int expected_refused = 0;
  // Of the 60 writes, 9 leave a remainder of 3 and 8 a remainder of 5. That is 17 refusals per
  // thread, 204 in all, and 12 times 43 or 516 rows that stay.
  for (int i = 0; i < writes; ++i) expected_refused += i % 7 == 3 || i % 7 == 5;
  EXPECT_EQ(refused, threads * expected_refused);
  SqlRows rows;
  pool.transact(false, [&](Transaction& tx) { rows = tx.exec("SELECT k FROM t ORDER BY k"); });
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(threads * (writes - expected_refused)));
  for (const auto& r : rows) {
    const auto i = r.integer(0) % 1000;
    EXPECT_NE(i % 7, 3) << r.integer(0);
    EXPECT_NE(i % 7, 5) << r.integer(0);
  }
}

TEST(DatabasePool, RefusesAnInMemorySqliteDatabaseThatItsReadersCouldNotSee) {
  // What the writer created would not exist for the readers: refuse at once
  // instead of failing at the first read.
  EXPECT_THROW(DatabasePool("sqlite::memory:", 2), DatabaseError);
  // The same refusal holds for the URI spelling, even with a pool size of one.
  EXPECT_THROW(DatabasePool("sqlite:file::memory:?cache=private", 1), DatabaseError);
}

TEST(Boards, PlacesAndTopListsMatchAFullSortAfterLoadsAndUpdates) {
  // Enough players for a tree of three levels, half loaded in bulk, half
  // added one by one, then moved, renamed and unnamed as writes do.
  struct Player {
    std::string tag, name;
    PlayerState state;
  };
  std::mt19937 rng(7);
  std::vector<Player> players;
  constexpr std::int64_t week = 3;
  for (std::int64_t id = 1; id <= 6000; ++id) {
    // Every fifth player starts without a name. Ticket counts are drawn from only 300 values for
    // 6000 players, so ties are common and the order has to fall back on the time and then the id.
    Player p{"tag" + std::to_string(id * 7919), id % 5 == 0 ? "" : "N" + std::to_string(id), {}};
    p.state = {id, {}, id % 2 == 0, static_cast<std::int64_t>(rng() % 300), static_cast<std::int64_t>(rng() % 1000),
               static_cast<std::int64_t>(rng() % 50), static_cast<std::int64_t>(rng() % 1000),
               week - static_cast<std::int64_t>(rng() % 2)};
    players.push_back(p);
  }
  Boards boards;
  // The test changes the name beside the state, so it is copied in just before each hand-over;
  // skipping this would send the boards an outdated name.
  auto with_name = [](Player& p) {
    p.state.name = p.name;
    return p.state;
  };
  for (std::size_t i = 0; i < players.size() / 2; ++i) boards.load(players[i].tag, with_name(players[i]));
  // Ends the bulk phase before the first update; the second half of the players then takes the
  // one-by-one path into the same boards.
  boards.finish_loading(week);
  for (std::size_t i = players.size() / 2; i < players.size(); ++i) {
    boards.update(players[i].tag, with_name(players[i]), week);
  }
  // The generator has a fixed start value, so the same 8000 changes come in the same order on each
  // run with the same library.
  for (int i = 0; i < 8000; ++i) {
    Player& p = players[rng() % players.size()];
    switch (rng() % 4) {
      case 0: p.state.tickets = static_cast<std::int64_t>(rng() % 300); p.state.tickets_at = 1000 + i; break;
      // Moves the player into the current week too, so somebody last counted in week 2 joins the
      // weekly board here.
      case 1: p.state.weekly_tickets = static_cast<std::int64_t>(rng() % 50); p.state.weekly_epoch = week; break;
      case 2: p.name = rng() % 3 == 0 ? "" : "R" + std::to_string(i); break;
      default: p.state.solo = !p.state.solo; break;
    }
    boards.update(p.tag, with_name(p), week);
  }

  for (const bool weekly : {false, true}) {
    std::vector<const Player*> ranked;
    for (const auto& p : players) {
      // Players without a name are on neither board, and the weekly board also leaves out counts
      // from another week.
      if (!p.name.empty() && (!weekly || p.state.weekly_epoch == week)) ranked.push_back(&p);
    }
    auto key = [&](const Player& p) {
      return weekly ? BoardKey{p.state.weekly_tickets, p.state.weekly_at, p.state.id}
                    : BoardKey{p.state.tickets, p.state.tickets_at, p.state.id};
    };
    // A plain sort with the boards' own ordering is the yardstick: place i + 1 on the board must
    // be element i of this list.
    std::sort(ranked.begin(), ranked.end(), [&](auto* a, auto* b) { return board_order(key(*a), key(*b)); });
    const auto kind = weekly ? Boards::Kind::weekly : Boards::Kind::all_time;
    ASSERT_EQ(boards.size(kind), ranked.size());
    for (std::size_t i = 0; i < ranked.size(); i += 13) EXPECT_EQ(boards.place_of(kind, key(*ranked[i])), i + 1);
    const auto top = boards.top(kind, 11);
    ASSERT_EQ(top.size(), 11u);
    for (std::size_t i = 0; i < top.size(); ++i) {
      EXPECT_EQ(top[i].name, ranked[i]->name);
      EXPECT_EQ(top[i].tickets, key(*ranked[i]).tickets);
      EXPECT_EQ(top[i].solo, ranked[i]->state.solo);
    }
    // A key not on the board gets the place it would take.
    EXPECT_EQ(boards.place_of(kind, {key(*ranked[0]).tickets + 1, 0, 999999}), 1u);
    EXPECT_EQ(boards.place_of(kind, {-1, 0, 999999}), ranked.size() + 1);
  }
  // Kept because the player changed below may have no name by now. In that case 100000 tickets
  // must not show at the top, and the old leader stays.
  const std::int64_t top_before = boards.top(Boards::Kind::all_time, 1)[0].tickets;
  // Every player, named or not, is found by tag; an unknown tag is not.
  const auto scores = boards.scores_of(players[4].tag);
  ASSERT_TRUE(scores);
  EXPECT_EQ(scores->id, players[4].state.id);
  EXPECT_EQ(scores->all_time.tickets, players[4].state.tickets);
  EXPECT_FALSE(boards.scores_of("nobody"));
  EXPECT_EQ(boards.players(), players.size());

  // Writes may report out of order: an earlier one does not undo a later one.
  PlayerState later = with_name(players[7]), earlier = later;
  later.tickets = 100000;
  // The higher number marks the later write. Applying 11 and then 10 must leave 100000, not 3.
  later.seq = 11;
  earlier.tickets = 3;
  earlier.seq = 10;
  boards.update(players[7].tag, later, week);
  boards.update(players[7].tag, earlier, week);
  EXPECT_EQ(boards.scores_of(players[7].tag)->all_time.tickets, 100000);
  EXPECT_EQ(boards.top(Boards::Kind::all_time, 1)[0].tickets, players[7].name.empty() ? top_before : 100000);

  // A new week starts the weekly board from the counts of that week only.
  boards.start_week(week + 1);
  EXPECT_EQ(boards.size(Boards::Kind::weekly), 0u);
  Player& p = players[1];
  p.name = "Back1";
  p.state.weekly_epoch = week + 1;
  // The name set above matters as much as the new week: without one, the player would be stored
  // but not ranked.
  boards.update(p.tag, with_name(p), week + 1);
  EXPECT_EQ(boards.top(Boards::Kind::weekly, 11).size(), 1u);
}

}  // namespace
