// Two headless games and korvane-rooms on loopback: the host creates a room
// through the menu, the other game joins it from its lobby, and the match
// starts on both.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// korvane-rooms on an ephemeral loopback port.
class Rooms {
 public:
  Rooms() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      execl(KORVANE_ROOMS_BIN, KORVANE_ROOMS_BIN, "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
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
  ~Rooms() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (log_ != nullptr) std::fclose(log_);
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
  ~Game() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when the game is still running after `limit`.
  int Wait(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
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

void ExpectBothStart(const std::string& mode) {
  Rooms rooms;
  ASSERT_FALSE(rooms.address().empty());
  const fs::path hostDir = Fresh(mode + "_host"), joinDir = Fresh(mode + "_join");
  if (mode == "versus") {
    UnlockVersus(hostDir);
    UnlockVersus(joinDir);
  }
  const std::vector<std::string> common = {"--rooms", rooms.address(), "--online-mode", mode, "--frames", "3600"};
  auto with = [&](const char* bot) {
    std::vector<std::string> args = {"--autoplay", bot};
    args.insert(args.end(), common.begin(), common.end());
    return args;
  };
  Game host(hostDir, with("online-host"));
  Game join(joinDir, with("online-join"));
  ASSERT_EQ(host.Wait(90s), 0) << host.Output();
  ASSERT_EQ(join.Wait(90s), 0) << join.Output();
  const nlohmann::json hostSummary = host.Summary(), joinSummary = join.Summary();
  EXPECT_EQ(hostSummary.value("result", ""), "started") << host.Output();
  EXPECT_EQ(joinSummary.value("result", ""), "started") << join.Output();
  EXPECT_EQ(joinSummary.value("online_mode", ""), mode);
  const std::string hostLog = host.Output(), joinLog = join.Output();
  EXPECT_NE(hostLog.find("I AM HOST"), std::string::npos);
  EXPECT_NE(joinLog.find("I AM OTHER"), std::string::npos);
  fs::remove_all(hostDir);
  fs::remove_all(joinDir);
}

TEST(OnlineEndToEnd, ABossFightRoomStartsTheMatchOnBothGames) { ExpectBothStart("bossfight"); }

TEST(OnlineEndToEnd, AVersusRoomStartsTheMatchOnBothGames) { ExpectBothStart("versus"); }

}  // namespace
