// The protocol scripts, run against the storage the executable was built
// for (SQLite, or the PostgreSQL test cluster), and, with the boards in the
// throw-away Redis, against two nodes on one database that take the
// requests in turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <optional>
#include <algorithm>

#include "backend_service.h"
#include "redis_boards.h"
#include "statistics_fields.h"
#include "test_database.h"

using namespace kv::backend;
using kv::backend::test::TestDatabase;

namespace {

// Wednesday 2026-12-23 12:00 UTC.
constexpr std::int64_t wednesday_noon = 1798027200;
// In seconds, as the service's clock is. From Wednesday noon, 12 * hour reaches Thursday 00:00 and
// 4 * day + 12 * hour reaches Monday 00:00, the two borders the reset tests aim for.
constexpr std::int64_t hour = 3600, day = 86400;

// Runs a test against its own TestDatabase through one or more BackendService nodes that share a
// settable clock and a captured log. Requests go in through call() or body(), while write() and
// query() go straight to the database, so a test can compare what a node answers with what is
// stored.
class ServiceTest : public ::testing::Test {
 protected:
  // The order matters: restart() reads redis_ to choose the number of nodes, and make_node()
  // copies config_, so both must be set before it runs. A fatal failure here keeps the test body
  // from running.
  void SetUp() override {
    ASSERT_FALSE(db_.address().empty());
    pool_ = std::make_shared<DatabasePool>(db_.address(), 2);
    redis_ = test::test_redis();
    // The limits are small and round so that tests can work out the outcome: a total of 900
    // followed by an upload of 5000 ends at 900 + 1000 = 1900.
    config_.max_raise = 1000;
    config_.raise_burst = 30;
    config_.raises_per_minute = 30;
    restart();
  }

  // Each node has its own connections, as separate processes would.
  std::unique_ptr<BackendService> make_node(std::shared_ptr<DatabasePool> pool) {
    // The word list comes from the source tree's data directory. Without it the offensive-word
    // cases of the name check would fail for the wrong reason, hence the check on loading.
    kv::NameRules rules;
    EXPECT_TRUE(rules.load_offensive_words(std::string(KORVANE_DATA_DIR) + "/offensive_words.txt"));
    // The boards go into a copy, so config_ stays free of them and a later restart() gives a node
    // a RedisBoards of its own. Nodes still see the same boards, because they share the Redis pool
    // and the key prefix.
    ServiceConfig config = config_;
    if (redis_) config.boards = std::make_shared<RedisBoards>(redis_, redis_prefix_, [](const std::string&) {});
    auto node = std::make_unique<BackendService>(
        std::move(pool), config, rules, [this] { return now_.load(); },
        [this](const std::string& line) {
          // Nodes may log from several threads at once, as in the concurrent upload and reset
          // tests, so the shared vector needs the lock.
          std::lock_guard lock(log_mutex_);
          log_.push_back(line);
        });
    node->start();
    return node;
  }

  // Replaces the running nodes; database, Redis keys and clock stay as they are, so this shows
  // what survives a restart. A count of 0 means two nodes with Redis and one without, as boards
  // held in memory are not shared between nodes. Changes to config_ take effect only through this
  // call, since a node gets its copy when it is made.
  void restart(std::size_t count = 0) {
    if (count == 0) count = redis_ ? 2 : 1;
    nodes_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      // The first node reuses pool_, the pool that write() and query() also use; further nodes
      // open their own on the same database.
      nodes_.push_back(make_node(i == 0 ? pool_ : std::make_shared<DatabasePool>(db_.address(), 2)));
    }
  }

  // The nodes answer in turn, so every check also holds across nodes.
  BackendService& next_node() { return *nodes_[turn_++ % nodes_.size()]; }
  // Runs the state check on every node, not just the next one. Tests call it after changing state
  // in the database directly, because whichever node answers next must already know of the change.
  void refresh() {
    for (auto& n : nodes_) n->refresh_state();
  }

  // Returns the answer whatever its status, for tests that expect a refusal. It picks the node
  // through turn_, a plain counter, so it must be called from one thread at a time.
  Answer call(const std::string& script, std::vector<std::pair<std::string, std::string>> fields = {}) {
    Form form;
    for (auto& [k, v] : fields) form.add(k, v);
    return next_node().handle(script, form);
  }
  // For requests that should succeed. The status check is an EXPECT because the function returns a
  // value; a failure is recorded with the script's name and the test goes on.
  std::string body(const std::string& script, std::vector<std::pair<std::string, std::string>> fields = {}) {
    Answer a = call(script, std::move(fields));
    EXPECT_EQ(a.status, 200) << script << " answered " << a.body;
    return a.body;
  }
  // The script answers OK even when it does not accept the name, so this proves only that the
  // player was registered. Tests that care about the name ask g_getname.php afterwards.
  void join(const std::string& tag, const std::string& name) {
    ASSERT_EQ(body("u_users.php", {{"tag", tag}, {"name", name}, {"ver", "1.0"}, {"platform", "android"}}), "OK");
  }
  // A negative total sends none.
  void tickets(const std::string& tag, std::int64_t total, std::int64_t weekly = -1) {
    // The total goes first because the weekly count is held down to the stored total: for a new
    // player, 300 weekly sent before 300 all-time would count as 0.
    if (total >= 0) body("u_tickets.php", {{"tag", tag}, {"tickets", std::to_string(total)}});
    if (weekly >= 0) body("u_ticketsweekly.php", {{"tag", tag}, {"tickets", std::to_string(weekly)}});
  }
  // Moves the clock and lets every node act on it, so a daily or weekly reset that has come due is
  // done before the next request. Tests that need only the time to pass add to now_ directly.
  void advance(std::int64_t seconds) {
    now_ += seconds;
    refresh();
  }
  // Changes the database without the service knowing, so boards already built keep their old
  // values.
  void write(const std::string& sql) {
    pool_->transact(true, [&](Transaction& tx) { tx.exec(sql); });
  }
  // Reads in a transaction of its own and hands the rows out after it ends. Values go in as $1, $2
  // and so on, for SQLite and PostgreSQL alike.
  SqlRows query(const std::string& sql, const SqlParams& params = {}) {
    SqlRows rows;
    pool_->transact(false, [&](Transaction& tx) { rows = tx.exec(sql, params); });
    return rows;
  }

  // Declared first so that it is destroyed last, after the pool and the nodes that use it.
  TestDatabase db_;
  std::shared_ptr<DatabasePool> pool_;
  ServiceConfig config_;
  // Null when the tests run without Redis; the choice of boards, the number of nodes and the
  // health test all depend on that.
  std::shared_ptr<kv::redis::Pool> redis_;
  // Made once per fixture, so restarted nodes find the boards of the earlier ones while other
  // tests' keys stay apart.
  std::string redis_prefix_ = test::unique_redis_prefix();
  std::vector<std::unique_ptr<BackendService>> nodes_;
  std::size_t turn_ = 0;
  // Atomic because nodes read it through their clock callback, possibly from several threads.
  // Every node reads this one value, so a step forward reaches them all at the same moment.
  std::atomic<std::int64_t> now_ = wednesday_noon;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST_F(ServiceTest, SchemaIsMigratedOnceAndANewerOneRefused) {
  join("tagA", "Alpha1");
  migrate(*pool_);  // a second start changes nothing
  EXPECT_EQ(query("SELECT version FROM schema_version")[0].integer(0), schema_version);
  EXPECT_EQ(query("SELECT COUNT(*) FROM schema_version")[0].integer(0), 1);
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "Alpha1");
  // 99 stands for a schema later than the one this build knows. migrate() has to throw rather than
  // work on tables it may not understand.
  pool_->transact(true, [](Transaction& tx) { tx.exec("UPDATE schema_version SET version = 99"); });
  EXPECT_THROW(migrate(*pool_), DatabaseError);
}

TEST_F(ServiceTest, RegistersPlayersAndHandsBackTheirNames) {
  join("tagA", "Bobby1");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "Bobby1");
  // "None" and anything with NoName mean no name; the answer then reads as none to the game too.
  join("tagB", "None");
  join("tagC", "NoName123");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagB"}}), "NoName");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagC"}}), "NoName");
  // Registering again keeps the record and takes the new version; a field left out keeps its value.
  body("u_users.php", {{"tag", "tagA"}, {"ver", "1.1"}});
  // The second registration sent a version but no platform, so the version changes from 1.0 to 1.1
  // and the platform stays android.
  EXPECT_EQ(query("SELECT version, platform FROM players WHERE tag = 'tagA'")[0].text(0), "1.1");
  EXPECT_EQ(query("SELECT version, platform FROM players WHERE tag = 'tagA'")[0].text(1), "android");
  join("tagA", "None");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "Bobby1");
  // Five registrations went in for three tags, so repeats must not have added rows.
  EXPECT_EQ(query("SELECT COUNT(*) FROM players")[0].integer(0), 3);
  // An unknown tag answers 404, whereas a registered player without a name answers 200 with
  // NoName.
  EXPECT_EQ(call("g_getname.php", {{"tag", "stranger"}}).status, 404);
}

// A taken name does not fail the registration: join() still gets OK for tagB, but the player stays
// without a name. In g_checkname.php, 1 means the name cannot be had and 0 means it is free.
TEST_F(ServiceTest, NamesAreUniqueWithoutRegardToLetterCase) {
  join("tagA", "Bobby1");
  join("tagB", "BOBBY1");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagB"}}), "NoName");
  for (const char* taken : {"Bobby1", "bobby1", "bObBY1"}) EXPECT_EQ(body("g_checkname.php", {{"name", taken}}), "1") << taken;
  EXPECT_EQ(body("g_checkname.php", {{"name", "Freddy7"}}), "0");
}

TEST_F(ServiceTest, NameCheckAppliesTheLocalRulesAndTheServersOwn) {
  struct Case {
    const char* name;
    const char* answer;
  };
  const Case cases[] = {
      {"Abcd", "1"},              // too short
      {"Abcde", "0"},             // five letters pass
      {"Abcdefghijklmnop", "1"},  // 16: too long
      {"Bob by", "1"},            // space
      {"J\xC3\xBCrgen1", "1"},     // a letter outside A-Z
      {"xAdminx", "1"},           {"MyEDITOR9", "1"}, {"guest42", "1"}, {"Anonymous1", "1"},
      {"NoNameBob", "1"},         {"Shitty99", "1"},  // offensive word inside
      {"B1TCHY", "1"},            // digits standing in for letters: the server's own rule
      {"Classic77", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(body("g_checkname.php", {{"name", c.name}}), c.answer) << c.name;
  // A refused name is never stored.
  join("tagA", "B1TCHY");
  // join() skips the name check script, so this shows that registration applies the same rule by
  // itself: the player exists, but without the name.
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "NoName");
}

// The first rename is ignored without an error, as the name was set in the same week. The clock
// stands still throughout; it is the weekly reset, not seven days passing, that allows the next
// change.
TEST_F(ServiceTest, ANameChangesOncePerWeekAndFreesTheOldName) {
  join("tagA", "FirstName");
  join("tagA", "SecondName");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "FirstName");
  BackendService::admin_reset(*pool_, true);
  refresh();
  join("tagA", "SecondName");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "SecondName");
  // Asked in lower case, so the old name must have been released in the form used for comparing
  // names, not just in its spelling.
  EXPECT_EQ(body("g_checkname.php", {{"name", "firstname"}}), "0");
  join("tagB", "FirstName");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagB"}}), "FirstName");
}

// The sent totals differ in order from the weekly ones, so a mix-up of the two boards would show:
// all-time runs 500, 300, 300 for Alpha1, Bravo1, Charlie, weekly 30, 20, 10 for Bravo1, Charlie,
// Alpha1.
TEST_F(ServiceTest, BoardsRankByTicketsWithStableTiesAndOwnPlaces) {
  join("tagA", "Alpha1");
  join("tagB", "Bravo1");
  join("tagC", "Charlie");
  join("tagU", "None");  // unnamed players are not listed
  tickets("tagB", 300, 30);
  tickets("tagA", 500, 10);
  tickets("tagC", 300, 20);  // reaches 300 after Bravo1: ranked below it
  tickets("tagU", 900, 90);
  EXPECT_EQ(body("g_topleaderboard.php"), R"([["Alpha1",500,true],["Bravo1",300,true],["Charlie",300,true]])");
  EXPECT_EQ(body("g_topweekly.php"), R"([["Bravo1",30,true],["Charlie",20,true],["Alpha1",10,true]])");
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagC"}, {"tickets", "300"}}), "3|300");
  // The second number is the stored weekly count, 10, and not the 500 sent with the request.
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "500"}}), "3|10");
  // The unnamed player learns where it would stand.
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagU"}, {"tickets", "900"}}), "1|900");
  // Here an unknown tag gets the text ERROR with status 200, as body() checks, and not a 404.
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "nobody"}, {"tickets", "1"}}), "ERROR");
  // Charlie overtakes; the boards follow every write, and a restart rebuilds them from the database.
  tickets("tagC", 600);
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagC"}, {"tickets", "600"}}), "1|600");
  const std::string top = body("g_topleaderboard.php");
  restart();
  EXPECT_EQ(body("g_topleaderboard.php"), top);
  EXPECT_EQ(body("g_topweekly.php"), R"([["Bravo1",30,true],["Charlie",20,true],["Alpha1",10,true]])");
}

// The totals run from 0 to 140 in steps of 10. The top eleven are therefore Player14 with 140 down
// to Player4 with 40, which is why the last entry must hold 40.
TEST_F(ServiceTest, TopListHoldsTheConfiguredNumberOfPlayers) {
  for (int i = 0; i < 15; ++i) {
    const std::string tag = "t" + std::to_string(i);
    join(tag, "Player" + std::to_string(i));
    tickets(tag, 10 * i);
  }
  const auto list = nlohmann::json::parse(body("g_topleaderboard.php"));
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[0][0], "Player14");
  EXPECT_EQ(list[10][1], 40);
}

TEST_F(ServiceTest, BoardsStayInStepWithTheDatabaseUnderConcurrentUploads) {
  // Must come before restart(), which hands the changed configuration to new nodes.
  config_.raises_per_minute = 0;  // no raise limit: every upload lands
  restart();
  for (int p = 0; p < 20; ++p) join("tag" + std::to_string(p), "Player" + std::to_string(p));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 40; ++i) {
        // A thread's 40 steps pass over all 20 players twice, and threads start 7 players apart,
        // so the same player is uploaded from several threads and through different nodes. Totals
        // stay below 900, under max_raise, so no upload is cut down.
        const int p = (t * 7 + i) % 20;
        Form form;
        form.add("tag", "tag" + std::to_string(p));
        form.add("tickets", std::to_string((t * 131 + i * 17) % 900));
        // Picks the node by thread number instead of using call(), whose turn counter is not made
        // for concurrent use.
        nodes_[static_cast<std::size_t>(t) % nodes_.size()]->handle("u_tickets.php", form);
      }
    });
  }
  for (auto& th : threads) th.join();
  // The database's order (ties: who reached the total first) is the board's order.
  const auto rows = query("SELECT name, tickets FROM players ORDER BY tickets DESC, tickets_at ASC, id ASC LIMIT 11");
  nlohmann::json expected = nlohmann::json::array();
  // The third value is true for everyone because no player here has uploaded full statistics.
  for (const auto& r : rows) expected.push_back(nlohmann::json::array({r.text(0), r.integer(1), true}));
  EXPECT_EQ(body("g_topleaderboard.php"), expected.dump());
  const auto all = query("SELECT tag, tickets FROM players ORDER BY tickets DESC, tickets_at ASC, id ASC");
  // Checks the place of every player, not only the listed eleven. All of them have names, so a
  // row's position in the query is its board place, counted from 1. The 0 sent as tickets must not
  // affect the answer.
  for (std::size_t place = 1; place <= all.size(); ++place) {
    const auto& r = all[place - 1];
    EXPECT_EQ(body("g_myleaderboard.php", {{"tag", r.text(0)}, {"tickets", "0"}}),
              std::to_string(place) + "|" + std::to_string(r.integer(1)));
  }
}

// Bravo1 stands at 300 throughout, so Alpha1's place shows at once whether its weekly count was
// taken: second with 0, first with 1000 or 400.
TEST_F(ServiceTest, TheWeeklyCountNeverStaysAboveTheAllTimeTotal) {
  join("tagA", "Alpha1");
  join("tagB", "Bravo1");
  tickets("tagB", 300, 300);
  // Sent before any total: nothing to count it against.
  tickets("tagA", -1, 1000);
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "2|0");
  tickets("tagA", 1000, 1000);
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|1000");
  // Spending lowers the total, and the week's count with it.
  tickets("tagA", 0);
  // The upload of total 0 alone brought the weekly count from 1000 to 0; no weekly upload was
  // sent.
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "2|0");
  tickets("tagA", 0, 1000);
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "2|0");
  // A player whose count falls to 0 stays on the weekly board, in last place.
  EXPECT_EQ(body("g_topweekly.php"), R"([["Bravo1",300,true],["Alpha1",0,true]])");
  // The lowered count must be in the database as well as on the board, or a rebuild of the boards
  // would bring the old one back.
  const auto row = query("SELECT tickets, weekly_tickets FROM players WHERE tag = 'tagA'");
  EXPECT_EQ(row[0].integer(0), 0);
  EXPECT_EQ(row[0].integer(1), 0);
  // The next weekly upload starts from the lowered count.
  tickets("tagA", 400, 400);
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|400");
}

TEST_F(ServiceTest, TicketRaisesAreBoundedAndRefusalsRecorded) {
  join("tagA", "Alpha1");
  tickets("tagA", 900);
  tickets("tagA", 5000);  // more than 1000 above the record: only 1000 are taken
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagA"}, {"tickets", "5000"}}), "1|1900");
  // The weekly count cannot pass the all-time total.
  tickets("tagA", 1900, 950);
  // 1950 is within 1000 of the recorded 950, so the raise limit lets it pass; what cuts it to 1900
  // is the all-time total.
  tickets("tagA", 1900, 1950);
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "1"}}), "1|1900");
  auto refusals = query("SELECT script, sent, kept, reason FROM refusals ORDER BY id");
  // Fatal on a mismatch, because the lines below index both rows. The two refusals are the upload
  // of 5000 and the weekly 1950.
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0].text(0), "u_tickets.php");
  EXPECT_EQ(refusals[0].integer(1), 5000);
  EXPECT_EQ(refusals[0].integer(2), 1900);
  EXPECT_EQ(refusals[1].text(3), "above the all-time total");
  // Raising too often: after the burst the totals stay until the allowance refills.
  for (int i = 1; i <= 40; ++i) tickets("tagA", 1900 + i);
  // The burst allows 30 raises. Going to 900 and to 1900 used two, and sending 1900 again raised
  // nothing, so 28 of the 40 steps land: 1901 up to 1928.
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|" + std::to_string(1900 + 28));
  now_ += 60;  // thirty more raises allowed
  tickets("tagA", 2000);
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|2000");
  EXPECT_GT(query("SELECT COUNT(*) FROM refusals WHERE reason = 'too many raises'")[0].integer(0), 0);
}

// The answer is 0 when there is nothing new, otherwise two flags: new day, then new week. Asking
// uses the news up, and what was told is kept per player, so tagA's question does not take the
// news from others.
TEST_F(ServiceTest, ResetFlagsAreToldOncePerPlayer) {
  join("tagA", "Alpha1");
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "0");  // a new player has seen no reset
  advance(12 * hour);                                        // Thursday 00:00: a new day
  join("tagB", "Bravo1");
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "1|0");
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "0");
  // tagB joined after Thursday began, so that day is not news to it, although tagA was told of it.
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagB"}}), "0");
  advance(4 * day);  // Monday 00:00: a new day and a new week
  // Four midnights have passed, yet the player gets one answer with both flags, not one for each
  // day.
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "1|1");
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagB"}}), "1|1");
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "0");
  // The operator's reset reaches the running server at its next state check.
  BackendService::admin_reset(*pool_, false);
  // The operator's reset is written to the database only; the nodes learn of it in this check.
  // With false it starts a new day but no new week, hence 1|0 below.
  refresh();
  EXPECT_EQ(body("g_resets.php", {{"tag", "tagA"}}), "1|0");
  EXPECT_EQ(body("g_resets.php", {{"tag", "stranger"}}), "0");
}

// The weekly counts rank Bravo1 300, Charlie 200, Alpha1 100, which earns 100, 50 and 25. Delta1
// with 50 comes fourth and gets nothing, and Echo12 leads the all-time board without any weekly
// tickets, so choosing winners from the wrong count would show.
TEST_F(ServiceTest, WeekRolloverChoosesWinnersAndPaysTheRewardOnce) {
  join("tagA", "Alpha1");
  join("tagB", "Bravo1");
  join("tagC", "Charlie");
  join("tagD", "Delta1");
  join("tagE", "Echo12");
  tickets("tagA", 100, 100);
  tickets("tagB", 300, 300);
  tickets("tagC", 200, 200);
  tickets("tagD", 50, 50);
  tickets("tagE", 400, 0);  // all-time only
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagB"}}), "0|0");
  advance(4 * day + 12 * hour);  // Monday 00:00
  // Closing the week empties the weekly board; players come back onto it with their first upload
  // of the new week.
  EXPECT_EQ(body("g_topweekly.php"), "[]");
  EXPECT_EQ(body("g_weeklywinners.php", {{"tag", "tagB"}}),
            R"([["Bravo1",true,300],["Charlie",true,200],["Alpha1",true,100],[100,0,300]])");
  // The last array belongs to the player who asks: its first number is the reward, here 0 for
  // fourth place, and its last is that player's count in the closed week.
  EXPECT_EQ(body("g_weeklywinners.php", {{"tag", "tagD"}}),
            R"([["Bravo1",true,300],["Charlie",true,200],["Alpha1",true,100],[0,0,50]])");
  // The new-week flag is told once; the reward stands until it is claimed.
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagB"}}), "100|1");
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagB"}}), "100|0");
  EXPECT_EQ(body("u_weeklyreward.php", {{"tag", "tagB"}}), "100");
  // A second claim is a conflict, not a payment of 0, so a repeated request can be told from a
  // first one.
  EXPECT_EQ(call("u_weeklyreward.php", {{"tag", "tagB"}}).status, 409);
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagB"}}), "0|0");
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagC"}}), "50|1");
  // A player not yet told of the new week learns it from its next ticket upload, once.
  EXPECT_EQ(body("u_tickets.php", {{"tag", "tagA"}, {"tickets", "110"}}), "1");
  EXPECT_EQ(body("u_tickets.php", {{"tag", "tagA"}, {"tickets", "120"}}), "0");
  tickets("tagA", 120, 20);
  EXPECT_EQ(body("g_topweekly.php"), R"([["Alpha1",20,true]])");
  // Last week's count stays readable for the winners panel after this week began.
  EXPECT_EQ(body("g_weeklywinners.php", {{"tag", "tagA"}}),
            R"([["Bravo1",true,300],["Charlie",true,200],["Alpha1",true,100],[25,0,100]])");
  // The operator can close a week by hand; a quiet week has no winners to show.
  BackendService::admin_reset(*pool_, true);
  refresh();
  // Only Alpha1 had tickets in this week. The list still has three places, the free ones filled
  // with an empty name and 0.
  EXPECT_EQ(body("g_weeklywinners.php", {{"tag", "tagA"}}),
            R"([["Alpha1",true,20],["",true,0],["",true,0],[100,0,20]])");
  // Unclaimed rewards add up: 25 for third place in the first week and 100 for winning the second.
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tagA"}}), "125|1");
}

// Operator settings are written straight into the state table and reach the nodes through
// refresh(). The events answer holds the flags for double, halloween and christmas, in that order.
TEST_F(ServiceTest, OperatorSettingsAndResetTimes) {
  EXPECT_EQ(body("g_events.php"), "0|0|0");
  EXPECT_EQ(body("g_ad.php"), "0|0|0|0|15");
  const std::pair<const char*, const char*> events[] = {
      {"halloween", "0|1|0"}, {"christmas", "0|0|1"}, {"double", "1|0|0"}, {"none", "0|0|0"}};
  for (const auto& [event, answer] : events) {
    pool_->transact(true, [&](Transaction& tx) { write_state(tx, "event", event); });
    refresh();
    EXPECT_EQ(body("g_events.php"), answer) << event;
  }
  pool_->transact(true, [&](Transaction& tx) { write_state(tx, "ad_options", "0|1|1|0|30"); });
  refresh();
  EXPECT_EQ(body("g_ad.php"), "0|1|1|0|30");
  // Minutes until the next midnight: from noon that is 12 * 60 = 720.
  EXPECT_EQ(body("g_resettime.php", {{"isWeek", "0"}}), "720");
  // Monday 00:00 is four and a half days away, which makes 6480 minutes.
  EXPECT_EQ(body("g_resettime.php", {{"isWeek", "1"}}), std::to_string((4 * day + 12 * hour) / 60));
  now_ += 30;  // part minutes round up
  // 719.5 minutes remain, and rounding up gives 720 again. Rounding down would tell the player of
  // a reset before it happens.
  EXPECT_EQ(body("g_resettime.php", {{"isWeek", "0"}}), "720");
}

TEST_F(ServiceTest, FullStatisticsUploadIsStoredAndSetsTheSoloFlag) {
  join("tagA", "Alpha1");
  std::vector<std::pair<std::string, std::string>> fields = {{"tag", "tagA"}, {"ver", "1.2"}};
  for (const auto& f : statistics_fields()) fields.emplace_back(f, "1");
  fields.emplace_back("bossFight_2p", "9");
  // Removes the entry the loop added with the value 1, leaving the one with 9. One field with a
  // value of its own shows that values land under their own names.
  fields.erase(std::find_if(fields.begin(), fields.end(), [](auto& p) { return p.first == "bossFight_2p" && p.second == "1"; }));
  fields.emplace_back("someFutureField", "x");  // a newer game may send more
  EXPECT_EQ(body("u_all.php", fields), "OK");
  const auto row = query("SELECT stats, version, solo FROM players WHERE tag = $1", {std::string("tagA")});
  const auto stats = nlohmann::json::parse(row[0].text(0));
  // Equal sizes mean that every known field was stored and that someFutureField, tag and ver were
  // left out of the statistics.
  EXPECT_EQ(stats.size(), statistics_fields().size());
  EXPECT_EQ(stats["bossFight_2p"], 9);
  EXPECT_EQ(stats["dailyBoss_Wins_boss2"], 1);
  EXPECT_EQ(row[0].text(1), "1.2");
  // The third value turned from true to false: that is the solo flag set by this upload.
  EXPECT_EQ(body("g_topleaderboard.php"), R"([["Alpha1",0,false]])");
  // 26 counters and records, 27 backgrounds, 38 ships, 8 upgrades, 17 weapons, 36 options and the rest.
  EXPECT_EQ(statistics_fields().size(), 152u);
}

TEST_F(ServiceTest, OtherUploadsAreStored) {
  join("tagA", "Alpha1");
  EXPECT_EQ(body("u_gametime.php", {{"tag", "tagA"}, {"gametime", "3600"}, {"startups", "12"}}), "OK");
  EXPECT_EQ(body("u_ad.php", {{"tag", "tagA"}, {"ad", "1"}}), "OK");
  // A match is recorded by names, not tags, and a name need not belong to a registered player:
  // NoName123 is none.
  EXPECT_EQ(body("u_online_match.php", {{"p1", "Alpha1"}, {"p2", "NoName123"}, {"mode", "1"}}), "OK");
  const auto player = query("SELECT gametime, startups, ads FROM players");
  EXPECT_EQ(player[0].integer(0), 3600);
  EXPECT_EQ(player[0].integer(1), 12);
  EXPECT_EQ(player[0].integer(2), 1);
  const auto match = query("SELECT p1, p2, mode FROM online_matches");
  ASSERT_EQ(match.size(), 1u);
  EXPECT_EQ(match[0].text(1), "NoName123");
  EXPECT_EQ(call("u_gametime.php", {{"tag", "x"}, {"gametime", "1"}, {"startups", "1"}}).status, 404);
}

// The texts carry quotes, semicolons and comment marks that would end a statement if pasted into
// SQL. They must come back unchanged, and the tables must still be there.
TEST_F(ServiceTest, InjectionAttemptsInTextFieldsAreStoredAsText) {
  const std::string attack = "x'); DROP TABLE players; --";
  const std::string quote = "Robert\"; DELETE FROM players WHERE '1'='1";
  join("tagA", "Alpha1");
  body("u_users.php", {{"tag", attack}, {"name", quote}, {"ver", attack}, {"platform", quote}});
  body("u_tickets.php", {{"tag", attack}, {"tickets", "5"}});
  body("u_online_match.php", {{"p1", attack}, {"p2", quote}, {"mode", "' OR 1=1 --"}});
  EXPECT_EQ(body("g_checkname.php", {{"name", "' OR name_key IS NOT NULL --"}}), "1");
  // The tag was stored as sent, but the name with its spaces and quotes breaks the name rules, so
  // the player has none.
  EXPECT_EQ(body("g_getname.php", {{"tag", attack}}), "NoName");
  const auto rows = query("SELECT tag, version, platform, tickets FROM players WHERE tag = $1", {attack});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text(1), attack);
  EXPECT_EQ(rows[0].text(2), quote);
  EXPECT_EQ(rows[0].integer(3), 5);
  // The attacking player and tagA: no row was deleted and the table was not dropped.
  EXPECT_EQ(query("SELECT COUNT(*) FROM players")[0].integer(0), 2);
  const auto match = query("SELECT p1, p2, mode FROM online_matches");
  EXPECT_EQ(match[0].text(0), attack);
  EXPECT_EQ(match[0].text(2), "' OR 1=1 --");
  EXPECT_EQ(body("g_getname.php", {{"tag", "tagA"}}), "Alpha1");
}

TEST_F(ServiceTest, BadAndMissingFieldsAreRefusedWithoutSideEffects) {
  join("tagA", "Alpha1");
  tickets("tagA", 10, 5);
  const std::string long_text(300, 'a');
  struct Case {
    const char* script;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Limits worth knowing: a tag of 129 characters is too long, control characters and broken UTF-8
  // are refused, and the twenty nines do not fit into a 64-bit integer. A bad version refuses the
  // whole registration, not only that field.
  const Case cases[] = {
      {"u_users.php", {}},
      {"u_users.php", {{"tag", ""}}},
      {"u_users.php", {{"tag", std::string(129, 't')}}},
      {"u_users.php", {{"tag", "new\x01tag"}}},
      {"u_users.php", {{"tag", "new"}, {"ver", long_text}}},
      {"u_users.php", {{"tag", "bad\xff utf8"}}},
      {"u_tickets.php", {{"tag", "tagA"}}},
      {"u_tickets.php", {{"tag", "tagA"}, {"tickets", "12abc"}}},
      {"u_tickets.php", {{"tag", "tagA"}, {"tickets", "-5"}}},
      {"u_tickets.php", {{"tag", "tagA"}, {"tickets", "99999999999999999999"}}},
      {"u_ticketsweekly.php", {{"tag", "tagA"}, {"tickets", ""}}},
      {"u_gametime.php", {{"tag", "tagA"}, {"gametime", "1"}}},
      {"u_ad.php", {{"tag", "tagA"}, {"ad", "2"}}},
      {"u_all.php", {{"tag", "tagA"}, {"appOpens", "many"}}},
      {"g_checkname.php", {}},
      {"g_myleaderboard.php", {{"tag", "tagA"}}},
      {"g_resettime.php", {{"isWeek", "yes"}}},
      {"g_resettime.php", {}},
      {"u_online_match.php", {{"p1", "a"}, {"p2", "b"}}},
      {"g_resets.php", {}},
      {"u_weeklyreward.php", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.script, c.fields).status, 400) << c.script;
  EXPECT_EQ(call("no_such.php").status, 404);
  // Still only tagA: the requests for the tag "new" were turned down before a player was created.
  EXPECT_EQ(query("SELECT COUNT(*) FROM players")[0].integer(0), 1);
  EXPECT_EQ(query("SELECT COUNT(*) FROM online_matches")[0].integer(0), 0);
  EXPECT_EQ(body("g_myleaderboard.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|10");
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|5");
  // Each refusal is one log line, and no line carries a tag.
  EXPECT_EQ(log_.size(), std::size(cases));
  for (const auto& line : log_) EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("tagA")));
}

// The whole-table scan at start reads what a query reads, whatever the
// texts hold (PostgreSQL streams it as COPY text, with its escapes).
TEST_F(ServiceTest, HealthNamesTheDatabaseAndTheBoards) {
  const Answer a = next_node().health();
  EXPECT_EQ(a.status, 200);
  const auto health = nlohmann::json::parse(a.body);
  EXPECT_EQ(health["status"], "ok");
  EXPECT_EQ(health["database"]["engine"], test::postgres_wanted() ? "postgresql" : "sqlite");
  EXPECT_EQ(health["boards"]["store"], redis_ ? "redis" : "memory");
  // What follows needs the boards in Redis; with boards in memory there is no connection to lose.
  if (!redis_) return;
  // A node whose Redis is gone says so.
  ServiceConfig config = config_;
  config.boards = std::make_shared<RedisBoards>(
      std::make_shared<kv::redis::Pool>(kv::redis::Address{"127.0.0.1", 1}, 1, std::chrono::milliseconds(200)),
      redis_prefix_, [](const std::string&) {});
  // Built without start(), since only its health answer is wanted. It uses the working pool_, so
  // the boards are the only part that can fail.
  BackendService cut_off(pool_, config, kv::NameRules{}, [] { return std::int64_t{0}; }, [](const std::string&) {});
  const Answer failing = cut_off.health();
  EXPECT_EQ(failing.status, 503);
  const auto why = nlohmann::json::parse(failing.body);
  // The answer reports each part separately: the database is still ok while the failing boards
  // alone turn the status to 503.
  EXPECT_EQ(why["database"]["ok"], true);
  EXPECT_EQ(why["boards"]["ok"], false);
  EXPECT_THAT(why["boards"]["error"].get<std::string>(), ::testing::HasSubstr("127.0.0.1:1"));
}

#ifdef KORVANE_TEST_REDIS
// Five weeks end, and each time three nodes race to close the same one. A week closed twice would
// show in the log count, the winners table and the sums paid.
TEST_F(ServiceTest, AWeeklyResetWithThreeNodesPaysEachRewardOnce) {
  restart(3);
  const char* names[] = {"Alpha1", "Bravo1", "Charlie", "Delta1"};
  for (int i = 0; i < 4; ++i) {
    const std::string tag = "tag" + std::to_string(i);
    join(tag, names[i]);
    tickets(tag, 100 * (i + 1), 100 * (i + 1));
  }
  for (int round = 0; round < 5; ++round) {
    // Every node finds the reset due at the same moment.
    now_ += round == 0 ? 4 * day + 12 * hour : 7 * day;
    std::vector<std::thread> threads;
    for (auto& n : nodes_) threads.emplace_back([&n] { n->refresh_state(); });
    // Joined before new tickets are sent, so those count for the week that has just begun.
    for (auto& t : threads) t.join();
    if (round == 0) {
      // Weekly counts only, 10 to 40, well under the totals of 100 to 400. They give the second
      // week the same ranking as the first; the three weeks after it stay empty.
      for (int i = 0; i < 4; ++i) tickets("tag" + std::to_string(i), -1, 10 * (i + 1));
    }
  }
  std::size_t closed = 0;
  for (const auto& line : log_) closed += line.find("closed, winners chosen") != std::string::npos;
  EXPECT_EQ(closed, 5u);
  // Two weeks with players, three quiet ones.
  EXPECT_EQ(query("SELECT COUNT(*) FROM weekly_winners")[0].integer(0), 6);
  const auto paid = query("SELECT p.name, COUNT(*), SUM(r.amount) FROM rewards r JOIN players p ON p.id = r.player_id "
                          "GROUP BY p.name ORDER BY p.name");
  ASSERT_EQ(paid.size(), 3u);
  // Two weeks in the same order: Bravo1 gets 25 + 25, Charlie 50 + 50, Delta1 100 + 100. Alpha1
  // came fourth both times and has no reward row.
  const std::tuple<std::string, std::int64_t, std::int64_t> expected[] = {
      {"Bravo1", 2, 50}, {"Charlie", 2, 100}, {"Delta1", 2, 200}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(paid[i].text(0), std::get<0>(expected[i]));
    EXPECT_EQ(paid[i].integer(1), std::get<1>(expected[i]));
    EXPECT_EQ(paid[i].integer(2), std::get<2>(expected[i]));
  }
  // Whichever node answers, the new week is told once and the reward claimed once.
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tag3"}}), "200|1");
  EXPECT_EQ(body("g_weeklyreward.php", {{"tag", "tag3"}}), "200|0");
  EXPECT_EQ(body("u_weeklyreward.php", {{"tag", "tag3"}}), "200");
  // With three nodes taking turns, the claim and the two repeats each reach a different node, so
  // every node must know that the reward is gone.
  EXPECT_EQ(call("u_weeklyreward.php", {{"tag", "tag3"}}).status, 409);
  EXPECT_EQ(call("u_weeklyreward.php", {{"tag", "tag3"}}).status, 409);
}

// Restarting nodes take over the boards they find in Redis, so a restart alone does not correct
// boards that differ from the database. Only when the keys are gone are they read from it again.
TEST_F(ServiceTest, BoardsAreRebuiltFromTheDatabaseOnlyWhenMissing) {
  join("tagA", "Alpha1");
  tickets("tagA", 100, 100);
  // Changed behind the service's back: the boards in Redis do not know.
  write("UPDATE players SET tickets = 700");
  restart();
  EXPECT_EQ(body("g_topleaderboard.php"), R"([["Alpha1",100,true]])");
  // Deletes the players, both boards and their meta key together, under this test's prefix only,
  // as if Redis had lost them.
  auto drop = [&] {
    redis_->run({"DEL", redis_prefix_ + "players", redis_prefix_ + "board:all", redis_prefix_ + "board:week",
                 redis_prefix_ + "meta"});
  };
  drop();
  restart();
  EXPECT_EQ(body("g_topleaderboard.php"), R"([["Alpha1",700,true]])");
  EXPECT_EQ(body("g_myweekly.php", {{"tag", "tagA"}, {"tickets", "0"}}), "1|100");
  // Lost while the nodes run (Redis restarted empty): the next state check rebuilds them.
  write("UPDATE players SET tickets = 800");
  drop();
  redis_->run({"SCRIPT", "FLUSH"});  // a restarted Redis has forgotten the scripts too
  refresh();
  EXPECT_EQ(body("g_topleaderboard.php"), R"([["Alpha1",800,true]])");
}
#endif

// Reads one table through scan() and through an ordinary query and expects the same rows. The
// texts hold tabs, line breaks, backslashes and a literal \N, which mean something in COPY text
// and must be turned back exactly.
TEST(TableScan, ReadsEveryRowAsAQueryDoes) {
  TestDatabase db;
  ASSERT_FALSE(db.address().empty());
  auto database = open_database(db.address());
  // A missing text and an empty one are both present, because they must not be confused. The
  // numbers reach the 64-bit maximum and its negative.
  const std::vector<std::pair<std::optional<std::string>, std::int64_t>> rows = {
      {"plain", 1},
      {"tab\there, newline\nthere, return\r", -9223372036854775807LL},
      {"back\\slash \\N and \\t as written", 9223372036854775807LL},
      {"\b\f\v", 0},
      {std::nullopt, 42},
      {"", 7},
      {"caf\xc3\xa9 \xe2\x98\x85", 3},
  };
  database->transact(true, [&](Transaction& tx) {
    // The columns are created as n, t but read as t, n, so a scan that followed the table's order
    // instead of the requested one would fail.
    tx.exec("CREATE TABLE scanned (n BIGINT NOT NULL, t TEXT)");
    for (const auto& [text, n] : rows) {
      // A missing text is stored by leaving the column out, which makes it NULL.
      if (text) tx.exec("INSERT INTO scanned (n, t) VALUES ($1, $2)", {n, *text});
      else tx.exec("INSERT INTO scanned (n) VALUES ($1)", {n});
    }
  });
  auto read = [&](bool scan) {
    std::vector<std::string> out;
    database->transact(false, [&](Transaction& tx) {
      auto take = [&](const SqlRowView& r) {
        // Texts are put in quotes and NULL is not, so an empty text, a NULL and the word NULL all
        // look different in the comparison.
        out.push_back(std::to_string(r.integer(1)) + "|" + (r.is_null(0) ? "NULL" : "'" + std::string(r.text(0)) + "'"));
      };
      if (scan) tx.scan("scanned", {"t", "n"}, take);
      else tx.each("SELECT t, n FROM scanned", {}, take);
    });
    // Neither way of reading promises an order, so both results are sorted before they are
    // compared.
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> queried = read(false);
  // Without this check, two readings that both came back empty would count as equal.
  ASSERT_EQ(queried.size(), rows.size());
  EXPECT_EQ(read(true), queried);
}

}  // namespace
