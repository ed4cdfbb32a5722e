// Two korvane-server processes on one PostgreSQL database and one Redis:
// what one node is told, the other answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "closed_port.h"
#include "test_database.h"

namespace {

using kv::backend::test::TestDatabase;
using ::testing::HasSubstr;
using ::testing::Not;

struct Node {
  pid_t pid = -1;
  int err = -1;
  int port = 0;
  std::string output;

  Node(const std::string& db, const std::string& redis, const std::string& prefix,
       const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{KORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--boards", redis,
                                  "--redis-prefix",   prefix,      "--threads",   "2",      "--db-connections",
                                  "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(pipes[1], 2);
      ::close(pipes[0]);
      ::setenv("KORVANE_SERVER_DB", db.c_str(), 1);
      ::execv(KORVANE_SERVER_BIN, argv.data());
      ::_exit(127);
    }
    ::close(pipes[1]);
    err = pipes[0];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string mark = "listening on http://127.0.0.1:";
    while (output.find(" UTC)\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (read_some(100) < 0) break;
    }
    if (const auto at = output.find(mark); at != std::string::npos) port = std::stoi(output.substr(at + mark.size()));
  }
  ~Node() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (err >= 0) ::close(err);
  }
  // What the node has logged since it started.
  std::string log() {
    while (read_some(0) == 1) {
    }
    return output;
  }
  // 1: read some output; 0: none within `wait_ms`; -1: the node's output ended.
  int read_some(int wait_ms) {
    pollfd p{err, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return 0;
    char buf[1024];
    const ssize_t n = ::read(err, buf, sizeof buf);
    if (n <= 0) return -1;
    output.append(buf, static_cast<std::size_t>(n));
    return 1;
  }
  std::string post(const std::string& script, const std::string& body) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(("/" + script).c_str(), body, "application/x-www-form-urlencoded");
    return r ? r->body : "(no answer)";
  }
};

std::string url_in(const char* file) {
  std::string url;
  std::ifstream in(file);
  std::getline(in, url);
  return url;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::int64_t replica_reads(kv::redis::Connection& replica) {
  const std::string stats = replica.run({"INFO", "commandstats"}).text;
  std::int64_t n = 0;
  for (const char* cmd : {"cmdstat_evalsha_ro:calls=", "cmdstat_zlexcount:calls=", "cmdstat_zrange:calls="}) {
    if (const auto at = stats.find(cmd); at != std::string::npos) n += std::stoll(stats.substr(at + std::strlen(cmd)));
  }
  return n;
}

TEST(ServerNodes, ANodeReadingFromAReplicaAnswersAsOneReadingFromThePrimary) {
  TestDatabase db;
  ASSERT_FALSE(db.address().empty());
  const std::string primary_url = url_in(KORVANE_TEST_REDIS_URL_FILE);
  const std::string replica_url = url_in(KORVANE_TEST_REDIS_REPLICA_URL_FILE);
  const auto primary_address = kv::redis::parse_address(primary_url);
  const auto replica_address = kv::redis::parse_address(replica_url);
  ASSERT_TRUE(primary_address && replica_address) << primary_url << " " << replica_url;
  kv::redis::Connection primary(*primary_address, std::chrono::milliseconds(2000));
  kv::redis::Connection replica(*replica_address, std::chrono::milliseconds(2000));

  const std::string prefix = kv::backend::test::unique_redis_prefix();
  // Replication keeps the primary's order: once a later write shows on the
  // replica, every earlier one does.
  int marks = 0;
  auto caught_up = [&] {
    const std::string mark = prefix + "mark" + std::to_string(++marks);
    primary.run({"SET", mark, "1"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (replica.run({"GET", mark}).is_nil()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  };
  Node writer(db.address(), primary_url, prefix);
  ASSERT_NE(writer.port, 0) << writer.output;
  ASSERT_TRUE(caught_up());  // the boards the writer built
  Node reader(db.address(), primary_url, prefix, {"--boards-read", replica_url});
  ASSERT_NE(reader.port, 0) << reader.output;
  EXPECT_THAT(reader.output, HasSubstr("read from " + replica_address->describe()));

  // Equal totals, an unnamed player and one of another week's board: the
  // order and the places the replica gives must be the primary's.
  const std::vector<std::pair<std::string, std::string>> players{
      {"r1", "Romeo1"}, {"r2", "Romeo2"}, {"r3", "Romeo3"}, {"r4", "None"}};
  for (const auto& [tag, name] : players) EXPECT_EQ(writer.post("u_users.php", "tag=" + tag + "&name=" + name), "OK");
  EXPECT_EQ(writer.post("u_tickets.php", "tag=r1&tickets=200"), "0");
  EXPECT_EQ(writer.post("u_tickets.php", "tag=r2&tickets=500"), "0");
  EXPECT_EQ(writer.post("u_tickets.php", "tag=r3&tickets=200"), "0");
  EXPECT_EQ(writer.post("u_tickets.php", "tag=r4&tickets=300"), "0");
  writer.post("u_ticketsweekly.php", "tag=r3&tickets=50");

  ASSERT_TRUE(caught_up());

  const std::int64_t reads_before = replica_reads(replica);
  EXPECT_EQ(reader.post("g_topleaderboard.php", ""), writer.post("g_topleaderboard.php", ""));
  EXPECT_EQ(reader.post("g_topleaderboard.php", ""), R"([["Romeo2",500,true],["Romeo1",200,true],["Romeo3",200,true]])");
  EXPECT_EQ(reader.post("g_topweekly.php", ""), writer.post("g_topweekly.php", ""));
  for (const auto& [tag, name] : players) {
    for (const char* script : {"g_myleaderboard.php", "g_myweekly.php"}) {
      EXPECT_EQ(reader.post(script, "tag=" + tag + "&tickets=0"), writer.post(script, "tag=" + tag + "&tickets=0"))
          << script << " " << tag;
    }
  }
  EXPECT_EQ(reader.post("g_myleaderboard.php", "tag=r3&tickets=0"), "3|200");
  EXPECT_EQ(reader.post("g_myleaderboard.php", "tag=r4&tickets=0"), "2|300");
  // The reader did ask the replica, and never gave up on it.
  EXPECT_GE(replica_reads(replica) - reads_before, 10);
  EXPECT_THAT(reader.log(), Not(HasSubstr("board replica")));
}

TEST(ServerNodes, ADeadReplicaFallsBackToThePrimaryAndIsLoggedOnce) {
  TestDatabase db;
  ASSERT_FALSE(db.address().empty());
  const std::string primary_url = url_in(KORVANE_TEST_REDIS_URL_FILE);
  const int port = kv::backend::test::closed_port();
  ASSERT_NE(port, 0);
  const std::string prefix = kv::backend::test::unique_redis_prefix();
  Node node(db.address(), primary_url, prefix, {"--boards-read", "redis://127.0.0.1:" + std::to_string(port)});
  ASSERT_NE(node.port, 0) << node.output;
  EXPECT_EQ(node.post("u_users.php", "tag=d1&name=Delta1"), "OK");
  EXPECT_EQ(node.post("u_tickets.php", "tag=d1&tickets=70"), "0");
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(node.post("g_myleaderboard.php", "tag=d1&tickets=0"), "1|70");
    EXPECT_EQ(node.post("g_topleaderboard.php", ""), R"([["Delta1",70,true]])");
    if (i == 10) std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past a retry of the replica
  }
  const std::string log = node.log();
  EXPECT_EQ(count_of(log, "board replica 127.0.0.1:" + std::to_string(port) + " failed"), 1u) << log;
  EXPECT_THAT(log, Not(HasSubstr("reachable again")));
}

TEST(ServerNodes, AReadAddressThatIsNoReplicaIsLeftOut) {
  TestDatabase db;
  ASSERT_FALSE(db.address().empty());
  const std::string primary_url = url_in(KORVANE_TEST_REDIS_URL_FILE);
  Node node(db.address(), primary_url, kv::backend::test::unique_redis_prefix(), {"--boards-read", primary_url});
  ASSERT_NE(node.port, 0) << node.output;
  EXPECT_THAT(node.output, HasSubstr("is left out: it is not a replica"));
  EXPECT_EQ(node.post("u_users.php", "tag=n1&name=November"), "OK");
  EXPECT_EQ(node.post("g_myleaderboard.php", "tag=n1&tickets=0"), "1|0");
}

TEST(ServerNodes, TwoProcessesOnOneDatabaseAndOneRedisAnswerAsOne) {
  TestDatabase db;
  ASSERT_FALSE(db.address().empty());
  std::string url;
  {
    std::ifstream in(KORVANE_TEST_REDIS_URL_FILE);
    std::getline(in, url);
  }
  const std::string prefix = kv::backend::test::unique_redis_prefix();
  Node a(db.address(), url, prefix);
  ASSERT_NE(a.port, 0) << a.output;
  Node b(db.address(), url, prefix);
  ASSERT_NE(b.port, 0) << b.output;
  // The second node found the boards the first one built.
  EXPECT_THAT(a.output, HasSubstr("boards rebuilt in Redis"));
  EXPECT_THAT(b.output, HasSubstr("boards found in Redis"));

  EXPECT_EQ(a.post("u_users.php", "tag=t1&name=Alpha1"), "OK");
  EXPECT_EQ(b.post("u_users.php", "tag=t2&name=Bravo1"), "OK");
  EXPECT_EQ(b.post("u_tickets.php", "tag=t1&tickets=300"), "0");
  EXPECT_EQ(a.post("u_tickets.php", "tag=t2&tickets=300"), "0");
  EXPECT_EQ(a.post("g_topleaderboard.php", ""), R"([["Alpha1",300,true],["Bravo1",300,true]])");
  EXPECT_EQ(b.post("g_topleaderboard.php", ""), R"([["Alpha1",300,true],["Bravo1",300,true]])");
  EXPECT_EQ(a.post("g_myleaderboard.php", "tag=t2&tickets=0"), "2|300");
  EXPECT_EQ(b.post("g_getname.php", "tag=t1"), "Alpha1");
  // Each node reports both of its dependencies.
  for (Node* n : {&a, &b}) {
    httplib::Client c("127.0.0.1", n->port);
    const auto health = c.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_THAT(health->body, HasSubstr(R"("boards":{"ok":true,"store":"redis"})"));
    EXPECT_THAT(health->body, HasSubstr(R"("engine":"postgresql")"));
  }
}

}  // namespace
