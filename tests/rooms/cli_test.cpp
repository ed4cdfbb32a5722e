// korvane-rooms as a program: its command line, the probe against a running
// server, and a clean stop on SIGTERM.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// One finished run of the program. The status stays -1 unless the process exited by itself, so a
// crash can't pass for one of the exit codes the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A file that can't be opened reads as an empty string, not an error. The wait for the server's
// start line relies on this, as the child may not have created its log yet.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path, so each run overwrites the output of the one before.
std::string temp_path(const char* name) {
  return testing::TempDir() + "rooms_cli_" + std::to_string(::getpid()) + "_" + name;
}

// Runs korvane-rooms with args to the end.
Outcome run(const std::string& args) {
  // The shell splits args into words and does the redirections, so an argument with spaces or
  // shell characters would need quoting by the caller.
  const std::string out = temp_path("out"), err = temp_path("err");
  const std::string cmd = std::string(KORVANE_ROOMS_BIN) + " " + args + " >" + out + " 2>" + err;
  const int raw = std::system(cmd.c_str());
  Outcome r;
  // std::system returns a wait status, not the exit code: an exit with 2 has to be unpacked to
  // give 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// A UDP port that was free a moment ago.
int free_udp_port() {
  // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
  // reads back which.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(RoomsCli, BadCommandLinesGetOneLineAndStatusTwo) {
  const char* cases[] = {
      "--bogus",
      "",  // no --listen
      "--listen nowhere",
      "--listen 127.0.0.1:70000",
      "--listen 127.0.0.1:5055 --max-peers lots",
      "--listen 127.0.0.1:5055 --max-rooms 0",
      "--listen 127.0.0.1:5055 --max-peers-per-address 0",
      "--listen 127.0.0.1:5055 --log-level loud",
      "probe",
      "probe --server 127.0.0.1",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.err.rfind("korvane-rooms: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(run("--help").status, 0);
}

TEST(RoomsCli, ProbePassesAgainstARunningServerAndSigtermStopsIt) {
  const int port = free_udp_port();
  const std::string err = temp_path("server_err");
  const pid_t server = ::fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    // The redirection survives exec, so the server's log lands in the file the parent polls.
    std::freopen(err.c_str(), "w", stderr);
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    ::execl(KORVANE_ROOMS_BIN, KORVANE_ROOMS_BIN, "--listen", listen.c_str(), nullptr);
    ::_exit(127);
  }
  // The probe retries nothing, so wait for the start line first.
  for (int i = 0; i < 500 && slurp(err).find("listening") == std::string::npos; ++i) ::usleep(20000);
  // The wait gives up silently after 500 rounds of 20 ms, about 10 seconds; this is where a server
  // that never started fails the test.
  ASSERT_NE(slurp(err).find("listening on 127.0.0.1:" + std::to_string(port)), std::string::npos);

  const Outcome probe = run("probe --server 127.0.0.1:" + std::to_string(port) + " --rounds 100");
  EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
  ASSERT_EQ(probe.out.find('\n'), probe.out.size() - 1) << probe.out;
  const auto j = nlohmann::json::parse(probe.out);
  EXPECT_TRUE(j.at("ok").get<bool>());
  EXPECT_TRUE(j.at("failed").empty());
  EXPECT_EQ(j.at("round_trips").get<int>(), 100);
  EXPECT_GT(j.at("rtt_median_us").get<double>(), 0.0);
  EXPECT_GE(j.at("rtt_p99_us").get<double>(), j.at("rtt_median_us").get<double>());

  ::kill(server, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(server, &status, 0), server);
  // A server that left SIGTERM to its default action would count as signalled, not exited, and
  // fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read only after waitpid has returned, when the server can write no more lines.
  const std::string log = slurp(err);
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
  // One line for the start and one for the stop; nobody was refused.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;

  // With nobody there, the probe fails the connect step and says so.
  const Outcome lonely = run("probe --server 127.0.0.1:" + std::to_string(port) + " --rounds 1");
  // Status 1 is a probe that ran and failed, as against 2 for a bad command line.
  EXPECT_EQ(lonely.status, 1);
  const auto failed = nlohmann::json::parse(lonely.out);
  EXPECT_FALSE(failed.at("ok").get<bool>());
  EXPECT_EQ(failed.at("failed"), nlohmann::json::array({"connect"}));
}

}  // namespace
