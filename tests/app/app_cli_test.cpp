// The game binary's command line as a player or a script meets it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_options.h"
#include "net/fault_injector.h"
#include "app/content_files.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

// Stays at -1 unless the shell exited normally. The status is the one the shell passes on, so a
// game killed by a signal shows up as a number above 128, not as -1.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs korvane with the arguments (already shell-quoted by the caller).
// content: the content folder to point KORVANE_CONTENT at; empty for the
// game's own.
ProcessResult run_korvane(const std::string& args, const fs::path& scratch, const fs::path& content = {}) {
  // Both files are reused by the next run in the same scratch folder. Their text is read into the
  // result before returning, so a test can still look at an earlier run after starting another.
  const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  // An assignment in front of a shell command holds for that one process, so the test program's
  // own environment stays unchanged. The trailing space keeps it apart from the next assignment.
  const std::string moved = content.empty() ? "" : "KORVANE_CONTENT=" + content.string() + " ";
  // SDL's dummy audio driver lets the game run on machines without a sound device.
  const std::string command = moved + "SDL_AUDIODRIVER=dummy " + KORVANE_BINARY + " " + args + " >" +
                              out.string() + " 2>" + err.string();
  ProcessResult run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // A file that cannot be opened reads as an empty string, so tests that need output have to check
  // for it.
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

// Gives each test a folder of its own, with a data folder inside for the store. Anything a test
// writes under dir disappears with it, and the player is a fresh one unless the test fills the
// store first.
class AppCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the test name does the
    // same for tests within one program.
    dir = fs::temp_directory_path() / ("korvane-app-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed run with the same process id and test name may have left, since
    // TearDown would not have run for it.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string data_flag() const { return "--data-dir " + (dir / "data").string(); }
  fs::path dir;
};

// The store file is checked as well as the status, which shows that the run got as far as opening
// its data folder and saving there.
TEST_F(AppCli, HeadlessRunOfSixHundredFramesExitsCleanly) {
  ProcessResult r = run_korvane("--headless --frames 600 " + data_flag(), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "data" / kv::Store::kFileName));
}

// A loopback port that accepts connections and never answers them: the
// kernel completes the handshake, so a connection attempt shows as pending.
struct SilentListener {
  int fd = -1;
  int port = 0;
  // Binds to port 0, so the kernel picks a free port and getsockname reads it back. On failure
  // port stays 0, which the test checks before using it. The socket is non-blocking so that
  // WasReached cannot hang.
  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 64) != 0) return;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentListener() {
    if (fd >= 0) ::close(fd);
  }
  // Takes one waiting connection off the queue and closes it. With nothing waiting, accept returns
  // -1 at once. A second call therefore reports a further connection, not the same one again.
  bool WasReached() const {
    const int c = ::accept(fd, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
  }
};

TEST_F(AppCli, AHeadlessRunWithoutABackendMakesNoRequestAndLogsNoFailure) {
  ProcessResult quiet = run_korvane("--headless --frames 900 " + data_flag(), dir);
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  // The search is case sensitive, so both spellings are looked for.
  EXPECT_EQ(quiet.err.find("FAILED"), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.err.find("Failed"), std::string::npos) << quiet.err;

  // Given one, the run does reach it.
  SilentListener backend;
  // Ends the test here if the listener could not be set up, since port 0 would make the next run
  // prove nothing.
  ASSERT_GT(backend.port, 0);
  ProcessResult given = run_korvane(
      "--headless --frames 120 --backend http://127.0.0.1:" + std::to_string(backend.port) + "/ " + data_flag(), dir);
  EXPECT_EQ(given.status, 0) << given.err;
  // Can be asked after the game has ended, because a connection the kernel completed stays in the
  // listener's queue until it is accepted.
  EXPECT_TRUE(backend.WasReached());
}

TEST_F(AppCli, AHeadlessRunStopsOnSigtermAndKeepsItsStore) {
  // The run sets keys in its first frames; a flushed store is readable after.
  const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + KORVANE_BINARY + " --headless " + data_flag() +
                              " >/dev/null 2>&1 & pid=$!; sleep 2; kill -TERM $pid; wait $pid";
  // The shell puts the game in the background, signals it after two seconds and ends with the
  // status that wait returns. A game that died of the signal would give 128 + 15 = 143, so 0 means
  // it caught the signal and left by itself.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "ended by the game, not by the signal";
  // A second process reads the store back, so the key must have reached the disk and not just the
  // first run's memory.
  ProcessResult dump = run_korvane("--dump-store " + data_flag(), dir);
  EXPECT_NE(dump.out.find("startups"), std::string::npos) << dump.out;
}

TEST_F(AppCli, BadFlagsAndValuesAreOneLineAndStatusTwo) {
  // These pass through a shell, hence the quotes around the empty address and around the creation,
  // whose bars would otherwise be pipes. Some entries hold values that are bad in themselves,
  // others flags that do not fit together, such as a skill without a bot.
  const char* cases[] = {"--no-such-flag", "--frames -3", "--frames abc", "--fixed-dt 9", "--screenshot out.bmp",
                         "--seed", "--settings /nonexistent/settings.json", "--fixed-dt nan", "--backend ''",
                         "--boss-preview 11", "--autoplay bossfight --autoplay-skill genius",
                         "--autoplay-skill novice", "--dump-store --frames 5",
                         "--autoplay editor --creation '58,0|59,0|67,0|68,0|'", "--autoplay editor"};
  for (const char* args : cases) {
    ProcessResult r = run_korvane(std::string(args) + " " + data_flag(), dir);
    EXPECT_EQ(r.status, 2) << args;
    // Has to stop the test on empty output: find would return npos, and size() - 1 would wrap
    // round to the same number, so the next check would pass.
    ASSERT_FALSE(r.err.empty()) << args;
    // The first line break must also be the last character, which allows exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line for " << args << ": " << r.err;
  }
  ProcessResult help = run_korvane("--help", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

// A fresh player has no daily attempt before the first daily reset: the
// bot says so and the run counts as done.
TEST_F(AppCli, TheDailyBotWithoutAnAttemptReportsUnavailable) {
  // The summary goes to standard output with "-", where the checks below look for it. They match
  // the JSON as text, so a blank after a colon would already fail them.
  ProcessResult r = run_korvane("--headless --frames 3000 --autoplay daily --players 2 --summary - " + data_flag(), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"result\":\"unavailable\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"mode\":\"daily\""), std::string::npos) << r.out;
  // Nor has the arena opened for them: the versus bot finds it locked.
  ProcessResult versus = run_korvane("--headless --frames 3000 --autoplay versus --summary - " + data_flag(), dir);
  EXPECT_EQ(versus.status, 0) << versus.err;
  EXPECT_NE(versus.out.find("\"result\":\"locked\""), std::string::npos) << versus.out;
  // Uses the same data folder as the two runs before it, so this also shows that those runs did
  // not unlock the mode.
  ProcessResult bricks = run_korvane("--headless --frames 3000 --autoplay brickbreaker --summary - " + data_flag(), dir);
  EXPECT_EQ(bricks.status, 0) << bricks.err;
  EXPECT_NE(bricks.out.find("\"result\":\"locked\""), std::string::npos) << bricks.out;
  EXPECT_NE(bricks.out.find("\"mode\":\"brickbreaker\""), std::string::npos) << bricks.out;
}

// A fresh player has no token: the editor bot reports the warning it saw.
TEST_F(AppCli, TheEditorBotWithoutATokenReportsTheWarning) {
  // The single quotes keep the shell from reading the bars as pipes. The two literals are joined
  // by the compiler before data_flag() is appended.
  ProcessResult r = run_korvane(
      "--headless --frames 3000 --autoplay editor --creation '21,1|30,0|39,0|49,0|57,0|58,0|59,0|67,0|68,0' "
      "--summary - " + data_flag(),
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"result\":\"Not enough Tokens!\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"mode\":\"editor\""), std::string::npos) << r.out;
}

TEST_F(AppCli, DumpStorePrintsEveryKeySortedWithItsType) {
  {
    // The inner block ends the store's life before the game opens the same file. The keys are set
    // out of order on purpose for the check: tickets, name, bossFight_normal_time must come out as
    // b, n, t.
    auto opened = kv::Store::open(dir / "data" / kv::Store::kFileName);
    ASSERT_TRUE(opened) << opened.error;
    opened.store->set_int("tickets", 45);
    opened.store->set_string("name", "Ada");
    opened.store->set_float("bossFight_normal_time", -1.0f);
    ASSERT_TRUE(opened.store->flush());
  }
  ProcessResult r = run_korvane("--dump-store " + data_flag(), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Compares the whole output, so an extra key, a heading or a float printed as -1.0 would fail.
  EXPECT_EQ(r.out, "bossFight_normal_time\tfloat\t-1\nname\tstring\tAda\ntickets\tint\t45\n");
}

// Together with a run, the dump has five columns where the plain dump has three: key, type, value,
// whether it is stored, and the default with its owner.
TEST_F(AppCli, AHeadlessRunThenDumpListsTheWholeKeyTableWithItsDefaults) {
  ProcessResult r = run_korvane("--headless --frames 300 --dump-store " + data_flag(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Five columns are parted by four tabs. A value that held a tab would break the count.
    int tabs = 0;
    for (const char c : line) tabs += c == '\t' ? 1 : 0;
    EXPECT_EQ(tabs, 4) << line;
    // No key that the run stored may be absent from the key table.
    EXPECT_EQ(line.find("\tunlisted\t"), std::string::npos) << line;
  }
  EXPECT_GT(count, 200);
  // Each sample ends in a line break, so a longer default or owner does not match by accident. The
  // last one covers a key that has neither a stored value nor a default.
  for (const char* line : {"menuOpens\tint\t1\tstored\tdefault 0 by Stats\n",
                           "bossFight_normal_time\tfloat\t-1\tstored\tdefault -1 by Stats\n",
                           "online_mode\tstring\tbossfight\tstored\tdefault bossfight by Stats\n",
                           "Modifier_GameSpeed\tint\t1\tstored\tdefault 1 by Modifiers\n",
                           "isMuted\tint\t0\tstored\tdefault 0 by SoundManager\n",
                           "coupon_progress\tint\t0\tstored\tdefault 0 by TicketManager\n",
                           "platform\tstring\tandroid\tstored\tdefault android by DatabaseManager\n",
                           "Spaceship_All\tint\t0\tmissing\tno default\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // The table's order, not the store's: identity first, codes near the end.
  EXPECT_LT(r.out.find("change_name\t"), r.out.find("bossFight_Plays\t"));
  // Compares positions in the output, where a smaller one means an earlier line. By name alone
  // plumage31 would come before used_ship21, so a sorted dump fails here.
  EXPECT_LT(r.out.find("used_ship21\t"), r.out.find("plumage31\t"));
}

TEST_F(AppCli, ACorruptStoreIsReportedAndLeftAlone) {
  const fs::path file = dir / "data" / kv::Store::kFileName;
  const std::string garbage = "this is not a store, and it must survive\n";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // game starts.
  std::ofstream(file, std::ios::binary) << garbage;
  ProcessResult r = run_korvane("--headless --frames 5 " + data_flag(), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The bytes are read back in binary and compared in full: a start that replaced, repaired or
  // emptied the file would fail.
  EXPECT_EQ(s.str(), garbage);
}

TEST_F(AppCli, AMalformedSettingsFileStopsTheStartNamingTheFile) {
  const fs::path settings = dir / "settings.json";
  // This is well-formed JSON; what gets it refused is the number in place of an address.
  std::ofstream(settings) << "{ \"backend_base_address\": 42 }";
  ProcessResult r = run_korvane("--headless --frames 5 --settings " + settings.string() + " " + data_flag(), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("settings.json"), std::string::npos) << r.err;
}

// Output that cannot be written is refused before the run, so a long
// autoplay does not end in a failed write, and nothing is created first.
TEST_F(AppCli, AnOutputIntoAMissingFolderStopsTheStartBeforeAnythingIsOpened) {
  for (const std::string flag : {"--summary", "--screenshot"}) {
    SCOPED_TRACE(flag);
    // A separate path that does not exist yet, such as data-summary for --summary. The fixture's
    // own data folder would not do, because SetUp has already made it and the last check needs one
    // that only the game could create.
    const fs::path data = dir / ("data-" + flag.substr(2));
    ProcessResult r = run_korvane("--headless --autoplay bossfight " + flag + " " + (dir / "missing" / "out.png").string() +
                                      " --data-dir " + data.string(),
                                  dir);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find((dir / "missing").string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data)) << "checked before the data directory is made";
  }
}

// Every number is whole or finite and in range, and every value is given.
TEST(AppOptions, BadValuesAreRefusedWithOneLineNamingTheFlag) {
  // Calls the parser directly, without a shell or a process, so arguments with blanks or empty
  // values arrive exactly as written here.
  struct Case {
    std::vector<std::string> args;
    const char* flag;  // named in the message
  };
  const std::string missing_folder = "/nonexistent-korvane-folder/out";
  // Many entries lie just past a limit that is accepted further down: 0.26 against 0.25 for
  // --fixed-dt, 1099511627777 against 1099511627776 for --frames, and for --seed one more than the
  // largest 64-bit number. Others are refused for their form alone: 0x1p-6 is 0.015625 and 1e3 is
  // a whole number, yet neither is taken.
  const Case cases[] = {
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "-nan"}, "--fixed-dt"},
      {{"--fixed-dt", "inf"}, "--fixed-dt"},
      {{"--fixed-dt", "0x1p-6"}, "--fixed-dt"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "0.26"}, "--fixed-dt"},
      {{"--fixed-dt", "1e400"}, "--fixed-dt"},
      {{"--fixed-dt", "0.02s"}, "--fixed-dt"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "1.5"}, "--frames"},
      {{"--frames", "1e3"}, "--frames"},
      {{"--frames", "+5"}, "--frames"},
      {{"--frames", "1099511627777"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--seed", "12abc"}, "--seed"},
      {{"--seed", " 7"}, "--seed"},
      {{"--autoplay", "bossfight", "--players", "3"}, "--players"},
      {{"--autoplay", "bossfight", "--players", "1.0"}, "--players"},
      {{"--autoplay", "bossfight", "--players", "01x"}, "--players"},
      {{"--autoplay", "online-host", "--online-mode", "chess"}, "--online-mode"},
      {{"--autoplay", "versus", "--online-mode", "versus"}, "--online-mode"},
      {{"--autoplay", "editor"}, "--creation"},
      {{"--autoplay", "bossfight", "--creation", "58,0|59,0|67,0|68,0"}, "--creation"},
      {{"--backend", ""}, "--backend"},
      {{"--rooms", ""}, "--rooms"},
      {{"--rooms-faults", "loss=1.5"}, "--rooms-faults"},
      {{"--rooms-faults", "loss=nan"}, "--rooms-faults"},
      {{"--rooms-faults", "delay=50ms"}, "--rooms-faults"},
      {{"--rooms-faults", "delay=10001"}, "--rooms-faults"},
      {{"--rooms-faults", "jitter=-1"}, "--rooms-faults"},
      {{"--rooms-faults", "delay=50,delay=60"}, "--rooms-faults"},
      {{"--rooms-faults", "loss=0.05,"}, "--rooms-faults"},
      {{"--rooms-faults", "latency=50"}, "--rooms-faults"},
      {{"--rooms-faults", "delay"}, "--rooms-faults"},
      {{"--rooms-faults", "seed=+1"}, "--rooms-faults"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--boss-preview", ""}, "--boss-preview"},
      {{"--summary", ""}, "--summary"},
      {{"--summary", missing_folder + ".json"}, "--summary"},
      {{"--summary", "/"}, "--summary"},
      {{"--screenshot", missing_folder + ".png"}, "--screenshot"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make blanks and empty arguments visible in a failure, as in "[--seed] [ 7]".
    for (const auto& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    const auto r = kv::app::parse_command_line(c.args);
    EXPECT_EQ(r.exit_code, 2) << r.message;
    EXPECT_NE(r.message.find(c.flag), std::string::npos) << r.message;
    // The message itself carries no line break, unlike the process output checked above, which
    // ends in one.
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
  }
  // The edges of each range are accepted.
  const auto edges = kv::app::parse_command_line({"--frames", "1099511627776", "--fixed-dt", "0.25", "--seed",
                                                   "18446744073709551615", "--summary", "-"});
  // A negative exit code means the command line was accepted and the program should go on. The
  // test must stop here otherwise, because fixed_dt is dereferenced below.
  ASSERT_LT(edges.exit_code, 0) << edges.message;
  EXPECT_EQ(edges.options.frames, 1099511627776L);
  EXPECT_FLOAT_EQ(*edges.options.fixed_dt, 0.25f);
  EXPECT_EQ(edges.options.seed, 18446744073709551615u);
  // The lower ends: seed 0 and a single frame are valid. An exponent is allowed for --fixed-dt,
  // though --frames refuses it.
  const auto low = kv::app::parse_command_line({"--fixed-dt", "1e-4", "--seed", "0", "--frames", "1"});
  ASSERT_LT(low.exit_code, 0) << low.message;
  EXPECT_EQ(low.options.seed, 0u);
}

// A copy of the game's content that a test may break; KORVANE_CONTENT points
// the game at it.
fs::path copy_content(const fs::path& dir) {
  // The target does not exist yet, since SetUp starts from an empty folder. Tests change only this
  // copy, so the game's own content stays whole for the others.
  const fs::path content = dir / "content";
  fs::copy(KORVANE_DATA_DIR, content, fs::copy_options::recursive);
  return content;
}

TEST_F(AppCli, AMissingContentFileStopsTheStartNamingIt) {
  const fs::path content = copy_content(dir);
  // One file from each of several kinds of content, taken away one at a time so that the message
  // can only be about that file.
  for (const char* name : {"sprites/ships.sprite", "sounds/sfx_upgrade.json", "match.json", "bosses/roster.json",
                           "animations/window_appear.json", "projectiles/round.json"}) {
    SCOPED_TRACE(name);
    const fs::path file = content / name;
    const fs::path kept = dir / "kept";
    // Moves the file out of the content folder, but within the same scratch folder, so a plain
    // rename is enough to take it away and bring it back.
    fs::rename(file, kept);
    ProcessResult r = run_korvane("--headless --frames 5 " + data_flag(), dir, content);
    // Put back before the checks, so the next round misses one file only, even when this one
    // fails.
    fs::rename(kept, file);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"" + file.string() + "\" is missing"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST_F(AppCli, TheContentFolderSettingMovesAllContent) {
  const fs::path content = copy_content(dir);
  // The untouched copy has to start first. Without this, the refusals below could come from a bad
  // copy and not from the broken file.
  ASSERT_EQ(run_korvane("--headless --frames 5 " + data_flag(), dir, content).status, 0);
  for (const char* name :
       {"match.json", "bosses/roster.json", "sprites/ships.sprite", "sounds/sfx_upgrade.json", "brickbreaker/map2.json"}) {
    SCOPED_TRACE(name);
    const fs::path file = content / name;
    // Read into memory before the file is overwritten, and in binary, so that the same bytes can
    // be written back for the next round.
    const std::string original = [&] {
      std::ifstream in(file, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }();
    // The stream truncates the file and closes at once, so the game finds only the broken text.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "{ broken";
    ProcessResult r = run_korvane("--headless --frames 5 " + data_flag(), dir, content);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    EXPECT_EQ(r.status, 2) << "the copy's broken file must be the one read";
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
  }
}

TEST(ContentFiles, EveryRequiredFileIsInTheGamesContent) {
  EXPECT_EQ(kv::app::check_content_files(KORVANE_DATA_DIR), std::vector<std::string>{});
  // With no folder at all there must be one problem per required file, which shows that the check
  // goes through the whole list and does not stop at the first.
  const auto problems = kv::app::check_content_files("/nonexistent-korvane-content");
  EXPECT_EQ(problems.size(), kv::app::required_content_files().size());
}

TEST(AppOptions, ParsesTheValuesItWasGiven) {
  auto r = kv::app::parse_command_line({"--headless", "--frames", "10", "--fixed-dt", "0.02", "--seed", "9",
                                        "--screenshot", "a.png", "--sandbox"});
  // Stops on a refused line, since the options are read and fixed_dt is dereferenced right after.
  ASSERT_LT(r.exit_code, 0) << r.message;
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 10);
  EXPECT_FLOAT_EQ(*r.options.fixed_dt, 0.02f);
  EXPECT_EQ(r.options.seed, 9u);
  EXPECT_EQ(r.options.screenshot, "a.png");
  EXPECT_TRUE(r.options.sandbox);
  // No skill was given above, so this is the default.
  EXPECT_EQ(r.options.autoplay_skill, "expert");
  auto bot = kv::app::parse_command_line({"--autoplay", "bossfight", "--players", "2", "--autoplay-skill", "novice"});
  ASSERT_LT(bot.exit_code, 0) << bot.message;
  EXPECT_EQ(bot.options.autoplay_skill, "novice");
  EXPECT_EQ(bot.options.players, 2);
  // Each flag is accepted alone, but the two together are refused.
  EXPECT_EQ(kv::app::parse_command_line({"--sandbox", "--boss-preview", "3"}).exit_code, 2);
  auto faults = kv::app::parse_command_line({"--rooms-faults", "loss=0.05,delay=50,jitter=10,reorder=1,seed=3"});
  ASSERT_LT(faults.exit_code, 0) << faults.message;
  std::string why;
  // The options keep the fault setting as text, so it is parsed a second time here to see the
  // numbers. A reorder of 1 lies on the upper edge and is still accepted, and delay and jitter are
  // read as milliseconds.
  const auto bad = kv::net::FaultInjector::parse(faults.options.rooms_faults, why);
  // Must hold before the fields are read through bad; why tells the reason if it does not.
  ASSERT_TRUE(bad) << why;
  EXPECT_DOUBLE_EQ(bad->loss, 0.05);
  EXPECT_DOUBLE_EQ(bad->reorder, 1.0);
  EXPECT_EQ(bad->delay, std::chrono::milliseconds(50));
  EXPECT_EQ(bad->jitter, std::chrono::milliseconds(10));
  EXPECT_EQ(bad->seed, 3u);
}

}  // namespace
