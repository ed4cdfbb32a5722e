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
#include <fstream>

#include "test_database.h"

namespace {

using kv::backend::test::TestDatabase;
using ::testing::HasSubstr;

struct Node {
  pid_t pid = -1;
  int err = -1;
  int port = 0;
  std::string output;

  Node(const std::string& db, const std::string& redis, const std::string& prefix) {
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(pipes[1], 2);
      ::close(pipes[0]);
      ::setenv("KORVANE_SERVER_DB", db.c_str(), 1);
      ::execl(KORVANE_SERVER_BIN, KORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--boards", redis.c_str(),
              "--redis-prefix", prefix.c_str(), "--threads", "2", "--db-connections", "4", nullptr);
      ::_exit(127);
    }
    ::close(pipes[1]);
    err = pipes[0];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string mark = "listening on http://127.0.0.1:";
    while (output.find(" UTC)\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{err, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[1024];
      const ssize_t n = ::read(err, buf, sizeof buf);
      if (n <= 0) break;
      output.append(buf, static_cast<std::size_t>(n));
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
  std::string post(const std::string& script, const std::string& body) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(("/" + script).c_str(), body, "application/x-www-form-urlencoded");
    return r ? r->body : "(no answer)";
  }
};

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
