// Two headless games and korvane-rooms on loopback: the host creates a room
// through the menu, the other game joins it from its lobby, and the match
// runs on both: to agreeing ends, or until the joiner is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// korvane-rooms on an ephemeral loopback port, or on the one given.
class Rooms {
 public:
  // `peerTimeout`: how soon a silent player counts as gone.
  explicit Rooms(const char* peerTimeout = "10000", const std::string& listen = "127.0.0.1:0") {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      execl(KORVANE_ROOMS_BIN, KORVANE_ROOMS_BIN, "--listen", listen.c_str(), "--peer-timeout-ms", peerTimeout,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    log_ = fdopen(out[0], "r");
    // "listening on 127.0.0.1:PORT (...)"
    std::array<char, 512> line{};
    const std::string mark = "listening on 127.0.0.1:";
    while (log_ != nullptr && std::fgets(line.data(), line.size(), log_) != nullptr) {
      const std::string text(line.data());
      const auto at = text.find(mark);
      if (at == std::string::npos) continue;
      const std::string rest = text.substr(at + mark.size());
      address_ = "127.0.0.1:" + rest.substr(0, rest.find_first_not_of("0123456789"));
      break;
    }
  }
  ~Rooms() { Stop(); }
  // An orderly stop, as when the service is restarted.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (log_ != nullptr) std::fclose(log_);
    log_ = nullptr;
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  FILE* log_ = nullptr;
  std::string address_;
};

// One headless game of the online bot, its output in a file.
class Game {
 public:
  Game(const fs::path& dir, const std::vector<std::string>& args) : out_(dir / "out.txt") {
    pid_ = fork();
    if (pid_ == 0) {
      std::FILE* out = std::fopen(out_.c_str(), "w");
      if (out != nullptr) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      std::vector<std::string> all = {KORVANE_BIN, "--headless", "--data-dir", dir.string(), "--summary", "-"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(KORVANE_BIN, argv.data());
      _exit(127);
    }
  }
  ~Game() { Kill(); }
  // As a crash would: no goodbye to the room service.
  void Kill() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = 137;
    }
  }
  // The exit status, or -1 when the game is still running after `limit`.
  int Wait(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (status_ < 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      else if (std::chrono::steady_clock::now() >= until) break;
      else std::this_thread::sleep_for(50ms);
    }
    return status_;
  }
  std::string Output() const {
    std::ifstream in(out_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The summary: the last line that reads as a JSON object.
  nlohmann::json Summary() const {
    std::istringstream lines(Output());
    std::string line;
    nlohmann::json last;
    while (std::getline(lines, line))
      if (!line.empty() && line.front() == '{') last = nlohmann::json::parse(line, nullptr, false);
    return last;
  }

 private:
  fs::path out_;
  pid_t pid_ = -1;
  int status_ = -1;
};

fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("korvane_online_e2e_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A player who has played the five boss fights that open versus.
void UnlockVersus(const fs::path& dir) {
  kv::StoreOpenResult opened = kv::Store::open(dir / kv::Store::kFileName);
  ASSERT_TRUE(opened) << opened.error;
  opened.store->set_int("bossFight_Plays", 5);
  ASSERT_TRUE(opened.store->flush());
}

struct Pair {
  Rooms rooms;
  fs::path hostDir, joinDir;
  std::unique_ptr<Game> host, join;

  // `extra`: further options of both games.
  Pair(const std::string& mode, int frames, const char* peerTimeout = "10000",
       const std::vector<std::string>& extra = {})
      : rooms(peerTimeout), hostDir(Fresh(mode + "_host")), joinDir(Fresh(mode + "_join")) {
    if (mode == "versus") {
      UnlockVersus(hostDir);
      UnlockVersus(joinDir);
    }
    auto args = [&](const char* bot) {
      std::vector<std::string> all{"--autoplay", bot, "--rooms", rooms.address(), "--online-mode", mode,
                                   "--frames", std::to_string(frames)};
      all.insert(all.end(), extra.begin(), extra.end());
      return all;
    };
    host = std::make_unique<Game>(hostDir, args("online-host"));
    join = std::make_unique<Game>(joinDir, args("online-join"));
  }
  ~Pair() {
    host.reset();
    join.reset();
    fs::remove_all(hostDir);
    fs::remove_all(joinDir);
  }
};

bool Says(const Game& game, const char* line) { return game.Output().find(line) != std::string::npos; }

int TimesSaid(const Game& game, const std::string& line) {
  const std::string out = game.Output();
  int n = 0;
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + line.size())) ++n;
  return n;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100ms);
  return done();
}

// The same matches on a clean loopback and with both games receiving over a
// bad network.
struct Network {
  const char* name;
  std::vector<std::string> options;
};

class OnlineEndToEnd : public ::testing::TestWithParam<Network> {};

INSTANTIATE_TEST_SUITE_P(Networks, OnlineEndToEnd,
                         ::testing::Values(Network{"Clean", {}},
                                           Network{"LossAndDelay", {"--rooms-faults", "loss=0.05,delay=50"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OnlineEndToEnd, AnOnlineBossFightEndsWithAgreeingSummaries) {
  Pair pair("bossfight", 20000, "10000", GetParam().options);
  ASSERT_FALSE(pair.rooms.address().empty());
  ASSERT_EQ(pair.host->Wait(400s), 0) << pair.host->Output();
  ASSERT_EQ(pair.join->Wait(30s), 0) << pair.join->Output();
  const nlohmann::json host = pair.host->Summary(), join = pair.join->Summary();
  const std::string result = host.value("result", "");
  EXPECT_TRUE(result == "victory" || result == "defeat") << pair.host->Output();
  EXPECT_EQ(join.value("result", ""), result) << pair.join->Output();
  EXPECT_EQ(join.value("levels_won", -1), host.value("levels_won", -2));
  // The run's figures: the first level's real time and the room screen's
  // round trip, on both games.
  for (const nlohmann::json* summary : {&host, &join}) {
    EXPECT_GT(summary->value("first_level_wall_seconds", -1.0), 0.0) << summary->dump();
    EXPECT_GE(summary->value("round_trip_ms", -1.0), 0.0) << summary->dump();
  }
  EXPECT_TRUE(Says(*pair.host, "I AM HOST"));
  EXPECT_TRUE(Says(*pair.join, "I AM OTHER"));
}

TEST_P(OnlineEndToEnd, AnOnlineVersusMatchEndsWithTheSameWinnerOnBothGames) {
  Pair pair("versus", 20000, "10000", GetParam().options);
  ASSERT_FALSE(pair.rooms.address().empty());
  ASSERT_EQ(pair.host->Wait(400s), 0) << pair.host->Output();
  ASSERT_EQ(pair.join->Wait(30s), 0) << pair.join->Output();
  const nlohmann::json host = pair.host->Summary(), join = pair.join->Summary();
  const std::string winner = host.value("result", "");
  EXPECT_TRUE(winner == "red" || winner == "blue") << pair.host->Output();
  EXPECT_EQ(join.value("result", ""), winner) << pair.join->Output();
  // The host's count decides and reaches the other device with the end.
  EXPECT_EQ(join.value("lives_lost", -1), host.value("lives_lost", -2));
  EXPECT_TRUE(Says(*pair.host, "Versus Game Started Host")) << pair.host->Output();
}

// The joiner dies mid-fight, after both were ready: the host is told, plays
// on alone to the fight's own end, and its run ends normally.
TEST(OnlineEndToEndFaults, TheJoinerKilledMidFightLeavesTheHostToPlayOnAlone) {
  Pair pair("bossfight", 20000, "2000");
  ASSERT_FALSE(pair.rooms.address().empty());
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!Says(*pair.host, "Game Started Host") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(Says(*pair.host, "Game Started Host")) << pair.host->Output();
  pair.join->Kill();
  ASSERT_EQ(pair.host->Wait(60s), 0) << pair.host->Output();
  EXPECT_TRUE(Says(*pair.host, "Player left room"));
  const std::string result = pair.host->Summary().value("result", "");
  EXPECT_TRUE(result == "victory" || result == "defeat") << pair.host->Output();
}

// The service restarts while the host waits in its room and the other game
// sits in the lobby (looking for versus rooms only, so the two never meet):
// both are told, neither hangs, and both are back in the lobby of the
// restarted service.
TEST(OnlineEndToEndFaults, BothGamesGetBackToTheLobbyAfterTheServiceRestarts) {
  auto rooms = std::make_unique<Rooms>();
  const std::string address = rooms->address();
  ASSERT_FALSE(address.empty());
  const fs::path hostDir = Fresh("restart_host"), joinDir = Fresh("restart_join");
  UnlockVersus(joinDir);
  auto bot = [&](const char* which, const char* mode) {
    return std::vector<std::string>{"--autoplay", which, "--rooms", address, "--online-mode", mode, "--frames", "200000"};
  };
  Game host(hostDir, bot("online-host", "bossfight"));
  ASSERT_TRUE(WaitFor([&] { return Says(host, "Created Room"); }, 60s)) << host.Output();
  Game join(joinDir, bot("online-join", "versus"));
  ASSERT_TRUE(WaitFor([&] { return Says(join, "Joined Lobby"); }, 60s)) << join.Output();

  rooms->Stop();
  for (const Game* game : {&host, &join})
    EXPECT_TRUE(WaitFor([&] { return Says(*game, "ERROR Not Connected To Master"); }, 20s)) << game->Output();
  // Down a while: the games try again and are told the server does not answer.
  std::this_thread::sleep_for(8s);
  rooms = std::make_unique<Rooms>("10000", address);
  ASSERT_EQ(rooms->address(), address);
  EXPECT_TRUE(WaitFor([&] { return TimesSaid(host, "Created Room") >= 2; }, 90s)) << host.Output();
  EXPECT_TRUE(WaitFor([&] { return TimesSaid(join, "Joined Lobby") >= 2; }, 90s)) << join.Output();
  EXPECT_EQ(host.Wait(0s), -1) << host.Output();
  EXPECT_EQ(join.Wait(0s), -1) << join.Output();
  host.Kill();
  join.Kill();
  fs::remove_all(hostDir);
  fs::remove_all(joinDir);
}

}  // namespace
