// The game's backend client against a real korvane-server on loopback: a
// headless main scene registers, gets its name back, uploads statistics,
// takes a name, and a ticket grant reaches the weekly board that curl reads.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/BackendAnswers.h"
#include "backend/DatabaseManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/PlayerNameSettingManager.h"
#include "bot/Autoplay.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/device_service.h"
#include "engine/drawing_setup.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/input_field.h"
#include "engine/world.h"
#include "scenes/backend_screens.h"
#include "scenes/game_scenes.h"
#include "statistics_fields.h"

namespace {

namespace fs = std::filesystem;

// korvane-server on an ephemeral loopback port with a temporary SQLite file.
class Server {
 public:
  explicit Server(const fs::path& dir) : db_(dir / "backend.sqlite") {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      const std::string db = "sqlite:" + db_.string();
      const std::string words = std::string(KORVANE_DATA_DIR) + "/offensive_words.txt";
      execl(KORVANE_SERVER_BIN, KORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", db.c_str(),
            "--offensive-words", words.c_str(), "--rate-limit", "0", "--state-poll-ms", "100",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    log_ = fdopen(out[0], "r");
    // The start line names the port: "listening on http://127.0.0.1:PORT (...)".
    std::array<char, 1024> line{};
    while (log_ != nullptr && std::fgets(line.data(), line.size(), log_) != nullptr) {
      const std::string text(line.data());
      const auto at = text.find("listening on http://127.0.0.1:");
      if (at == std::string::npos) continue;
      const std::string rest = text.substr(at + std::string("listening on http://127.0.0.1:").size());
      url_ = "http://127.0.0.1:" + rest.substr(0, rest.find_first_not_of("0123456789")) + "/";
      break;
    }
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // NOTE: a stop that comes right after the start line can be missed by
      // the server; the test must not hang on it.
      int status = 0;
      for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (log_ != nullptr) std::fclose(log_);
  }
  const std::string& url() const { return url_; }
  const fs::path& db() const { return db_; }

 private:
  fs::path db_;
  pid_t pid_ = -1;
  FILE* log_ = nullptr;
  std::string url_;
};

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

// The server's stored statistics of a player (a JSON text), or "".
std::string StoredStats(const fs::path& db, const std::string& tag) {
  sqlite3* handle = nullptr;
  std::string stats;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(handle, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT stats FROM players WHERE tag = ?", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, tag.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) stats = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return stats;
}

// Steps the world until `done` holds; false after `seconds` of real time.
bool StepUntil(kv::World& world, const std::function<bool()>& done, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    world.step(1.0f / 60.0f);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A loopback port that refuses every connection: bound, never listening,
// and held for the test's life so no other process can take it.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  }
  ~RefusingPort() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& url() const { return url_; }

 private:
  int fd_ = -1;
  std::string url_;
};

class BackendEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("korvane_backend_e2e_" + std::to_string(getpid()) + "_" + std::to_string(rd()));
    fs::create_directories(dir_);
    server_ = std::make_unique<Server>(dir_);
    ASSERT_FALSE(server_->url().empty()) << "korvane-server did not start";
  }
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::unique_ptr<Server> server_;
};

}  // namespace

TEST_F(BackendEndToEnd, FirstStartNameTicketsAndTheWeeklyBoard) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::Settings settings;
  settings.backend_base_address = server_->url();
  settings.ads_options_base_address = server_->url();
  world.add_service(std::make_unique<kv::SettingsService>(settings));
  const std::string deviceId = "e2e" + std::to_string(getpid()) + "abcdef";
  world.add_service(std::make_unique<kv::DeviceService>(kv::Device(deviceId)));
  Prefs::SetInt("appOpens", 3);
  Prefs::SetString("ver", "0.1.0");

  korvane::BackendScreens screens;
  world.register_scene(1, [&](kv::World& w) {
    kv::GameObject* canvas = w.create_object("Menu Canvas");
    w.create_object("Tickets")->add_component<TicketManager>();
    screens = korvane::BuildBackendScreens(w, canvas, KORVANE_DATA_DIR);
  });
  world.load_scene_now(1);
  DatabaseManager* db = screens.database;

  // First start: registered, the name read back ("NoName" for none), then
  // the statistics reach the server.
  ASSERT_TRUE(StepUntil(world, [&] { return db->isOnline; })) << "the start-up chain did not complete";
  EXPECT_EQ(Prefs::GetString("tag"), deviceId);
  EXPECT_TRUE(DatabaseManager::IsNoName(Prefs::GetString("name")));
  EXPECT_TRUE(db->Connection->active_self());
  EXPECT_FALSE(db->NoConnection->active_self());
  std::string stats;
  ASSERT_TRUE(StepUntil(world, [&] {
    stats = StoredStats(server_->db(), deviceId);
    return stats.find("appOpens") != std::string::npos;
  })) << "statistics not stored: " << stats;
  EXPECT_NE(stats.find("\"appOpens\":3"), std::string::npos) << stats;

  // Every field of the full upload is one the server knows, in its order.
  const BackendTransport::Fields fields = DatabaseManager::FullStatistics();
  ASSERT_EQ(fields.size(), kv::backend::statistics_fields().size() + 2);
  for (std::size_t i = 0; i < kv::backend::statistics_fields().size(); ++i)
    EXPECT_EQ(fields[i + 2].first, kv::backend::statistics_fields()[i]);

  // A name typed in the panel, checked free, accepted and read back.
  const std::string name = "Pilot" + std::to_string(getpid() % 100000);
  screens.openNames->click();
  screens.names->inputfield->set_text(name);
  ASSERT_TRUE(StepUntil(world, [&] { return screens.names->nameAvailable == name; })) << "name check";
  screens.names->acceptButton->click();
  ASSERT_TRUE(StepUntil(world, [&] { return db->playerName_Text->text == name && db->isOnline; }));
  EXPECT_EQ(Prefs::GetString("name"), name);

  // A ticket grant reaches the weekly board.
  TicketManager::Instance()->AddTicket(30, true);
  LeaderboardManager* board = screens.leaderboard;
  screens.openLeaderboard->click();
  board->OpenWeekly();
  std::vector<LeaderboardPlayer*> rows = board->Rows();
  ASSERT_FALSE(rows.empty());
  const bool shown = StepUntil(world, [&] {
    if (!board->listParent->active_self()) return false;
    if (rows[0]->name_Text->text == name && rows[0]->tickets_Text->text == "30") return true;
    board->RefreshLeaderboard();  // the weekly upload may land after the first look
    return false;
  });
  ASSERT_TRUE(shown) << "row 1: " << rows[0]->name_Text->text << " " << rows[0]->tickets_Text->text;
  EXPECT_TRUE(rows[0]->yourOutline->active_self());
  EXPECT_EQ(board->place_Text->text, "1.");

  // curl sees the same board.
  const std::string answer = RunCommand("curl -s -X POST --data '' " + server_->url() + "g_topweekly.php");
  const std::vector<LeaderboardEntry> seen = ParseLeaderboard(answer);
  ASSERT_EQ(seen.size(), 1u) << answer;
  EXPECT_EQ(seen[0].name, rows[0]->name_Text->text);
  EXPECT_EQ(std::to_string(seen[0].tickets), rows[0]->tickets_Text->text);
  EXPECT_EQ(ParseLeaderboard(RunCommand("curl -s -X POST --data '' " + server_->url() + "g_topleaderboard.php"))[0].tickets, 30);
}

TEST(BackendOffline, NoServerMeansOfflineIndicatorsAndEndlessRetries) {
  RefusingPort port;
  ASSERT_FALSE(port.url().empty());
  const std::string deadUrl = port.url();
  kv::World world;
  kv::World::Scope scope(world);
  kv::Settings settings;
  settings.backend_base_address = deadUrl;
  world.add_service(std::make_unique<kv::SettingsService>(settings));
  korvane::BackendScreens screens;
  world.register_scene(1, [&](kv::World& w) {
    kv::GameObject* canvas = w.create_object("Menu Canvas");
    w.create_object("Tickets")->add_component<TicketManager>();
    screens = korvane::BuildBackendScreens(w, canvas, KORVANE_DATA_DIR);
  });
  world.load_scene_now(1);
  ASSERT_TRUE(StepUntil(world, [&] { return screens.database->uploadFailed; }, 10));
  EXPECT_TRUE(screens.database->NoConnection->active_self());
  EXPECT_FALSE(screens.database->Connection->active_self());
  // Fast-forward the retry wait in big frames; the chain goes on trying.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(StepUntil(world, [&] { return !screens.database->uploadFailed; }, 30));
    ASSERT_TRUE(StepUntil(world, [&] { return screens.database->uploadFailed; }, 10));
  }
  EXPECT_GE(screens.database->offlineCounter, 3);
  EXPECT_FALSE(screens.database->isOnline);
}

namespace {

// One start of the app on a store file: the main scene with its backend
// client, and the bot when one is given; returns the run's summary.
nlohmann::json RunApp(const fs::path& storeDir, const std::string& backend, const std::string& deviceId,
                      const AutoplayConfig* bot, std::uint64_t seed) {
  kv::World world;
  kv::World::Scope scope(world);
  world.random().set_seed(seed);
  kv::StoreOpenResult opened = kv::Store::open(storeDir / kv::Store::kFileName);
  EXPECT_TRUE(opened) << opened.error;
  if (!opened) return {};
  world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
  world.add_service(std::make_unique<kv::DeviceService>(kv::Device(deviceId)));
  kv::Settings settings;
  settings.backend_base_address = backend;
  settings.ads_options_base_address = backend;
  world.add_service(std::make_unique<kv::SettingsService>(settings));
  EXPECT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
  korvane::RegisterGameScenes(world, {});
  if (bot != nullptr) InstallAutoplay(world, *bot);
  world.load_scene_now(0);
  if (bot == nullptr) {
    // A player who only opens the menu: registered, and told of no reset yet.
    EXPECT_TRUE(StepUntil(world, [] {
      DatabaseManager* db = DatabaseManager::Instance();
      return db != nullptr && db->isOnline && db->resetsAnswered;
    }));
    return {};
  }
  // The bot plays on fixed frames as fast as it can; the backend's answers
  // arrive in real time between them.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!world.quit_requested() && std::chrono::steady_clock::now() < end) world.step(1.0f / 60.0f);
  EXPECT_TRUE(world.quit_requested()) << "the bot did not end its run";
  return nlohmann::json::parse(world.service<Autoplay>()->Summary(world));
}

}  // namespace

// The daily boss through the real flow: a player registers, the operator
// resets the day, the next start offers the free attempt, which the bot
// takes through the menu; a lost free attempt is retried through the
// rewarded advert at the following start, and then nothing is left.
TEST_F(BackendEndToEnd, DailyBossAttemptsAfterAResetThroughTheBot) {
  const fs::path game = dir_ / "game";
  fs::create_directories(game);
  const std::string deviceId = "daily" + std::to_string(getpid()) + "abcdef";
  RunApp(game, server_->url(), deviceId, nullptr, 1);
  const std::string reset = RunCommand(std::string(KORVANE_SERVER_BIN) + " admin reset daily --db sqlite:" +
                                       server_->db().string() + " 2>&1");
  // The running server takes the operator's reset in at its next poll.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  AutoplayConfig bot;
  bot.mode = "daily";
  bot.players = 2;
  bot.hard = true;  // one life each and either fall ends it: often lost
  const nlohmann::json free = RunApp(game, server_->url(), deviceId, &bot, 5);
  ASSERT_TRUE(free["result"] == "victory" || free["result"] == "defeat") << free.dump() << "\n" << reset;
  auto stored = [&](const char* key) {
    kv::StoreOpenResult s = kv::Store::open_read_only(game / kv::Store::kFileName);
    return s ? s.store->get_int(key) : -1;
  };
  EXPECT_EQ(stored("DailyBoss"), 0);
  EXPECT_EQ(stored("DailyBoss_AD"), 1);
  EXPECT_EQ(stored("dailyBoss_Tries"), 1);
  EXPECT_EQ(stored("dailyBoss_2p"), 1);
  const bool won = free["result"] == "victory";
  EXPECT_EQ(stored("DailyBoss_DefeatedToday"), won ? 1 : 0);
  EXPECT_EQ(stored("dailyBoss_Wins"), won ? 1 : 0);
  EXPECT_EQ(free["tickets_gained"], won ? 15 : 0);

  bot.players = 1;
  bot.hard = false;
  const nlohmann::json second = RunApp(game, server_->url(), deviceId, &bot, 5);
  if (won) {
    EXPECT_EQ(second["result"], "unavailable") << "won today: no advert offer";
    EXPECT_EQ(stored("watched_dailyboss"), 0);
  } else {
    EXPECT_TRUE(second["result"] == "victory" || second["result"] == "defeat") << second.dump();
    EXPECT_EQ(stored("watched_dailyboss"), 1);
    EXPECT_EQ(stored("DailyBoss_AD"), 0);
    EXPECT_EQ(stored("dailyBoss_Tries"), 2);
    EXPECT_EQ(stored("dailyBoss_1p"), 1);
  }
  const nlohmann::json third = RunApp(game, server_->url(), deviceId, &bot, 5);
  EXPECT_EQ(third["result"], "unavailable") << third.dump();
  EXPECT_EQ(stored("dailyBoss_Tries"), won ? 1 : 2);
}
