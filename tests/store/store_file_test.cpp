/*
 * Tests the store on real files: what survives a killed process, which files are refused without
 * being altered, how creation and rollback leave the directory, and what the text dump looks like.
 * Foreign and damaged files are made without the help of Store, by direct SQLite calls or by
 * rewriting bytes, and Store::open and Store::open_read_only must then judge them. The kill tests
 * let a forked child write and die, and the parent reopens the file. Destroying a store commits
 * what is pending, so the point at which a test drops its store is part of what it checks.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "engine/store.h"
#include "temp_dir.h"

namespace {

using kv::Store;

// A failed open is recorded as a test failure and gives a null pointer. Used as a temporary, as in
// open_or_fail(file)->set_int(...), the store is destroyed at the end of the statement, which
// commits the value and closes the file.
std::unique_ptr<Store> open_or_fail(const std::filesystem::path& file) {
  auto opened = Store::open(file);
  EXPECT_TRUE(opened) << opened.error;
  return std::move(opened.store);
}

// Runs body in a child process, which body ends with kill_self() while its
// store is still open, so no destructor or exit handler gets to save.
[[noreturn]] void kill_self() {
  ::raise(SIGKILL);
  ::_exit(1);
}

// Returns void because the ASSERT macros leave a function by a plain return. They end this helper,
// not the test that called it.
void run_and_kill(const std::function<void()>& body) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    ::_exit(4);  // body returned without killing itself
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An ordinary exit fails here, and the printed status tells why. On Linux the exit code sits in
  // the second byte, so 768 is code 3, a store that did not open, and 1024 is code 4, a body that
  // returned.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child must die by SIGKILL, status " << status;
}

TEST(StoreDurability, FlushedAndFrameCommittedWritesSurviveKill9) {
  TempDir dir;
  const auto file = dir / "korvane.store";
  open_or_fail(file)->set_int("startups", 1);  // an existing store, closed cleanly

  run_and_kill([&] {
    // The store is opened inside the child because an SQLite connection must not be carried across
    // a fork.
    auto opened = Store::open(file);
    if (!opened) ::_exit(3);
    Store& s = *opened.store;
    s.set_string("tag", "abc123");
    s.set_int("startups", 2);
    s.flush();
    // The first two writes were saved by flush; this one and the delete depend on end_frame, so
    // both ways of committing are covered.
    s.set_float("weapon1_dps", 41.5f);
    s.remove("startups");
    s.end_frame();
    // Written after the last commit: this one may be lost.
    s.set_int("lost", 1);
    kill_self();
  });

  auto store = open_or_fail(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_string("tag"), "abc123");
  EXPECT_EQ(store->get_float("weapon1_dps"), 41.5f);
  EXPECT_FALSE(store->exists("startups")) << "the committed delete survives too";
  // The value was set after the last commit and existed only in the memory of the killed child.
  EXPECT_FALSE(store->exists("lost"));
}

TEST(StoreDurability, ManyFramesThenKill9KeepsTheLastFrame) {
  TempDir dir;
  const auto file = dir / "korvane.store";
  run_and_kill([&] {
    auto opened = Store::open(file);
    if (!opened) ::_exit(3);
    for (int frame = 1; frame <= 300; ++frame) {
      opened.store->add_int("gametime");
      opened.store->set_int("frame" + std::to_string(frame % 7), frame);
      opened.store->end_frame();
    }
    kill_self();
  });
  auto store = open_or_fail(file);
  ASSERT_TRUE(store);
  // The key does not exist at first, so add_int starts from zero and adds one in each of the 300
  // frames.
  EXPECT_EQ(store->get_int("gametime"), 300);
  // The frames take turns on seven keys. 300 % 7 is 6, so frame6 was written last, and frame0 was
  // last written by 294 = 42 * 7. With "gametime" that makes eight keys.
  EXPECT_EQ(store->get_int("frame6"), 300);
  EXPECT_EQ(store->get_int("frame0"), 294);
  EXPECT_EQ(store->size(), 8u);
}

// The same seed gives the same bytes on each run, so a failure can be repeated.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Runs sql through a plain SQLite connection, creating the file if needed, to build or alter
// databases behind the store's back. The error text stays null on success, which sqlite3_free
// accepts. Closing the last connection to a WAL database normally folds the log back in, so the
// main file holds the whole change.
void make_sqlite(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// One bad file: make builds it at the given path, and reason has to appear in the message of the
// writing and of the read-only opening alike.
struct RefusedCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;  // part of the message
};

// The file's application_id as a plain read-only reader (no recovery, no
// writing) sees it; -1 when it cannot be read.
int application_id_of(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int id = -1;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    id = sqlite3_column_int(stmt, 0);
  }
  // Reached on success and failure alike. SQLite may hand out a connection even when opening
  // fails, so it is closed in any case, and both calls accept null.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return id;
}

TEST(StoreRefusal, ForeignAndDamagedFilesAreReportedAndLeftByteForByte) {
  const RefusedCase cases[] = {
      {"random bytes", [](const auto& f) { write_file(f, random_bytes(8192, 1)); },
       "is not a Korvane store (it is not an SQLite database)"},
      {"short text", [](const auto& f) { write_file(f, "hello\n"); }, "is not a Korvane store"},
      {"foreign SQLite database",
       [](const auto& f) {
         // Nothing sets an application_id here, and SQLite reports an unset one as 0.
         make_sqlite(f, "CREATE TABLE scores(name TEXT, points INTEGER);"
                        "INSERT INTO scores VALUES('ann', 3);");
       },
       "application_id 0x00000000"},
      {"foreign database in WAL mode",
       [](const auto& f) {
         // The table resembles the store's own, so the mark in the header has to tell them apart:
         // 1234 is 0x4d2.
         make_sqlite(f, "PRAGMA journal_mode=WAL; PRAGMA application_id=1234;"
                        "CREATE TABLE entries(key TEXT PRIMARY KEY, type INTEGER, value);");
       },
       "application_id 0x000004d2"},
      {"empty foreign database",
       [](const auto& f) { make_sqlite(f, "PRAGMA user_version=1; CREATE TABLE t(x);"); },
       "is not a Korvane store"},
      {"store of a newer version",
       [](const auto& f) {
         // A genuine store is made and closed first, then only its schema version is raised, so
         // the mark is right and the version alone is the reason.
         open_or_fail(f)->set_int("tickets", 1);
         make_sqlite(f, "PRAGMA user_version=2;");
       },
       "newer Korvane (schema 2"},
      {"store with a bad row",
       [](const auto& f) {
         open_or_fail(f)->set_int("tickets", 1);
         // The row satisfies the table but not the store: 9 is no accepted type, and the message
         // names the key.
         make_sqlite(f, "INSERT INTO entries VALUES('coupons', 9, 1);");
       },
       "is corrupt (the key \"coupons\" holds an invalid value)"},
      {"store with a damaged page",
       [](const auto& f) {
         {
           // The inner scope closes the store before its bytes are read, so the 2000 keys are in
           // the main file and not in a log beside it.
           auto s = open_or_fail(f);
           for (int i = 0; i < 2000; ++i) s->set_string("key" + std::to_string(i), "value");
         }
         std::string bytes = read_file(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites the second page, at SQLite's usual page size of 4096 bytes. The first page
         // with the header stays whole, so the file still counts as a Korvane store and is
         // reported as corrupt, not as foreign.
         bytes.replace(4096, 4096, random_bytes(4096, 2));
         write_file(f, bytes);
       },
       "is corrupt"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "korvane.store";
    c.make(file);
    // Taken after the bad file is complete, so that a later difference can only come from the
    // attempts to open it.
    const std::string before = read_file(file);
    const auto listing_before = std::distance(std::filesystem::directory_iterator(dir.path()),
                                              std::filesystem::directory_iterator());

    std::vector<std::string> logged;
    auto previous = kv::set_log_sink([&](kv::LogLevel, std::string_view line) { logged.emplace_back(line); });
    auto opened = Store::open(file);
    kv::set_log_sink(std::move(previous));
    for (const std::string& line : logged) {
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "the log keeps one line too: " << line;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_NE(opened.error.find("\"" + file.string() + "\""), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find("left untouched"), std::string::npos) << opened.error;
    EXPECT_EQ(opened.error.find_first_of("\r\n"), std::string::npos) << "one line: " << opened.error;

    EXPECT_EQ(read_file(file), before) << "the file must not change";
    // The byte comparison covers the main file; the number of entries shows whether a journal, log
    // or temporary file was added beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              listing_before)
        << "no side files may be left behind";
    // Asking again gives the same answer: the first attempt did not repair
    // or replace anything.
    EXPECT_FALSE(Store::open(file));
    // Opening for reading has to reach the same verdict for the same reason, and must leave the
    // file alone too.
    auto read_only = Store::open_read_only(file);
    EXPECT_FALSE(read_only);
    EXPECT_NE(read_only.error.find(c.reason), std::string::npos) << read_only.error;
    EXPECT_EQ(read_only.error.find_first_of("\r\n"), std::string::npos) << read_only.error;
    EXPECT_EQ(read_file(file), before);
  }
}

// Leaves file as a writer killed in the middle of a transaction leaves it:
// some of the transaction's pages already in the file, and the hot journal
// that undoes them beside it. The transaction runs sql and then writes rows
// until the cache spills.
void leave_hot_journal(const std::filesystem::path& file, const std::string& sql) {
  namespace fs = std::filesystem;
  // The transaction runs on a separate copy, so that ending it later cleans up the copy and not
  // the file under test.
  const fs::path writer = file.parent_path() / "writer.db";
  if (fs::exists(file)) fs::copy_file(file, writer);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(writer.c_str(), &db), SQLITE_OK);
  // The store uses WAL, so the copy is first switched to a rollback journal. 300 rows of 2000
  // bytes are 600,000 bytes, far beyond a cache of 10 pages, so SQLite has to write changed pages
  // into the database before any commit.
  const std::string spill =
      "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN IMMEDIATE; " + sql +
      "; CREATE TABLE IF NOT EXISTS filler(x); "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
      "INSERT INTO filler SELECT randomblob(2000) FROM n;";
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, spill.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  ASSERT_GT(fs::file_size(writer.string() + "-journal"), 512u);
  // Both files are copied while the transaction is still open and nothing else writes, so they
  // belong together. SQLite finds a journal by its name, which is why the copy is named after the
  // new file.
  fs::copy_file(writer, file, fs::copy_options::overwrite_existing);
  fs::copy_file(writer.string() + "-journal", file.string() + "-journal", fs::copy_options::overwrite_existing);
  // Ends the transaction and removes the writer's own journal; the copied pair stays as it was.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  fs::remove(writer);
}

TEST(StoreFile, AWriteCutShortByAKillIsRolledBackAndTheStoreOpens) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool existing;  // a store with "tickets" = 7 before the cut-short write
    bool read_only;
  };
  for (const Case c : {Case{"first start, killed while creating", false, false},
                       Case{"first start, dumped", false, true},
                       Case{"store, killed while saving", true, false},
                       Case{"store, dumped", true, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "korvane.store";
    if (c.existing) {
      open_or_fail(file)->set_int("tickets", 7);
      // The copy holds an uncommitted 999, which the journal must turn back into the 7 saved
      // above.
      leave_hot_journal(file, "UPDATE entries SET value = 999 WHERE key = 'tickets'");
    } else {
      // A first start begins with a file of no bytes. Rolling back leads to that state again,
      // which must open as a store without keys.
      write_file(file, "");
      leave_hot_journal(file, "PRAGMA application_id = " + std::to_string(Store::kApplicationId) +
                                  "; CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    }
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));

    auto opened = c.read_only ? Store::open_read_only(file) : Store::open(file);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.store->get_int("tickets"), c.existing ? 7 : 0);
    EXPECT_EQ(opened.store->size(), c.existing ? 1u : 0u);
    // This holds for the read-only cases as well: the journal has been applied and removed, not
    // merely ignored.
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    // Closes the first store before the second opening, which shows that the recovered state is in
    // the file itself.
    opened.store.reset();
    auto again = open_or_fail(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("tickets"), c.existing ? 7 : 0);
  }
}

TEST(StoreFile, ANewStoreAppearsWholeAndKilledCreationsAreCleanedUp) {
  namespace fs = std::filesystem;
  TempDir dir;
  const auto file = dir / "korvane.store";
  // What a start killed while building its store leaves behind.
  const pid_t gone = [] {
    // The child ends at once and is reaped, so the leftover below carries the id of a process that
    // no longer runs.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }();
  const std::string left = file.string() + ".new-" + std::to_string(gone);
  write_file(left, random_bytes(8192, 3));
  // The leftover's journal has a name of its own and must be removed together with it.
  write_file(left + "-journal", random_bytes(4096, 4));

  auto store = open_or_fail(file);
  ASSERT_TRUE(store);
  store->set_int("appOpens", 1);
  // Closing the store lets SQLite remove the files it keeps beside a WAL database, so the listing
  // shows what a finished run leaves.
  store.reset();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"korvane.store"}) << "no temporary or log is left";

  // Whole from the first byte: a plain read-only reader (no recovery) sees
  // the marked, WAL-mode store.
  EXPECT_EQ(application_id_of(file), Store::kApplicationId);
  // Bytes 18 and 19 of an SQLite header are the write and read versions of the file format; 2 in
  // both means WAL.
  EXPECT_EQ(read_file(file).substr(18, 2), std::string("\x02\x02")) << "WAL mode is in the header";
}

TEST(StoreRefusal, UnusablePathsAreReported) {
  TempDir dir;
  auto directory = Store::open(dir.path());
  EXPECT_FALSE(directory);
  EXPECT_NE(directory.error.find("not a regular file"), std::string::npos) << directory.error;

  // Opening creates the store file but not the directories above it; kv::data_directory is what
  // makes those.
  auto nowhere = Store::open(dir / "missing" / "korvane.store");
  EXPECT_FALSE(nowhere);
  EXPECT_NE(nowhere.error.find("cannot create store file"), std::string::npos) << nowhere.error;
}

TEST(StoreFile, AnEmptyFileBecomesANewStore) {
  TempDir dir;
  const auto file = dir / "korvane.store";
  // A file without any bytes holds nothing that could be lost, so it is filled in and not refused
  // like the short text among the refused files.
  write_file(file, "");
  open_or_fail(file)->set_int("appOpens", 1);
  auto again = open_or_fail(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_int("appOpens"), 1);

  EXPECT_EQ(application_id_of(file), Store::kApplicationId);
}

TEST(StoreFile, ReadOnlyOpeningSeesCommittedDataAndChangesNothing) {
  TempDir dir;
  const auto file = dir / "korvane.store";
  EXPECT_FALSE(Store::open_read_only(file)) << "a missing file is not created";
  EXPECT_FALSE(std::filesystem::exists(file));

  auto game = open_or_fail(file);
  ASSERT_TRUE(game);
  game->set_int("tickets", 40);
  game->set_string("name", "Ace");
  ASSERT_TRUE(game->end_frame());
  // Set after end_frame, so it is still only in the game's memory while the tool reads the file.
  game->set_int("uncommitted", 1);

  // Beside the running game, as --dump-store would be.
  auto opened = Store::open_read_only(file);
  ASSERT_TRUE(opened) << opened.error;
  Store& tool = *opened.store;
  EXPECT_EQ(tool.get_int("tickets"), 40);
  EXPECT_EQ(tool.get_string("name"), "Ace");
  EXPECT_FALSE(tool.exists("uncommitted"));
  // A read-only store is not persistent: the change below stays in its own memory, and end_frame
  // still reports success because there is nothing to save.
  EXPECT_FALSE(tool.persistent());
  tool.set_int("tickets", 0);
  EXPECT_TRUE(tool.end_frame());
  // The tool is closed before the game, whose closing then commits the value that was pending.
  opened.store.reset();

  game.reset();
  auto reopened = open_or_fail(file);
  ASSERT_TRUE(reopened);
  // 40 and not 0, so the tool's change never reached the file.
  EXPECT_EQ(reopened->get_int("tickets"), 40);
  EXPECT_EQ(reopened->get_int("uncommitted"), 1) << "closing the game commits its last frame";
}

TEST(StoreFile, AFailedCommitKeepsTheChangesAndRetries) {
  TempDir dir;
  const auto file = dir / "korvane.store";
  auto store = open_or_fail(file);
  ASSERT_TRUE(store);
  store->set_int("tickets", 5);
  ASSERT_TRUE(store->end_frame());

  // Another connection holds the write lock past the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the store can still
  // read but not commit.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  std::vector<std::string> lines;
  auto previous = kv::set_log_sink([&](kv::LogLevel, std::string_view line) {
    lines.emplace_back(line);
  });
  store->set_int("tickets", 6);
  store->remove("tickets");
  store->set_string("name", "Ace");
  EXPECT_FALSE(store->end_frame());
  EXPECT_FALSE(store->end_frame()) << "still locked";
  // Pending changes are counted by key and not by call: "tickets" was set and then removed, "name"
  // was set, which makes two.
  EXPECT_EQ(store->pending(), 2u);
  // Reads already show the unsaved state, although the file still holds 5 for "tickets".
  EXPECT_FALSE(store->exists("tickets"));
  EXPECT_EQ(store->get_string("name"), "Ace");
  ASSERT_EQ(lines.size(), 1u) << "a run of failures is logged once";
  EXPECT_NE(lines[0].find("could not save"), std::string::npos) << lines[0];

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // No change is made again in between, so this commit succeeds with what the failed ones kept.
  EXPECT_TRUE(store->end_frame());
  EXPECT_EQ(store->pending(), 0u);
  kv::set_log_sink(std::move(previous));

  store.reset();
  auto reopened = open_or_fail(file);
  ASSERT_TRUE(reopened);
  // The delete was carried through the failed commits as well; had it been dropped, the 5 saved at
  // the start would be back.
  EXPECT_FALSE(reopened->exists("tickets"));
  EXPECT_EQ(reopened->get_string("name"), "Ace");
}

TEST(StoreDump, SortedLinesWithTypesRoundTripFloatsAndEscapes) {
  auto store = Store::in_memory();
  store->set_int("tickets", 120);
  store->set_int("Map", -3);
  store->set_float("weapon1_dps", 0.1f);
  store->set_float("bossFight_normal_time", -1.0f);
  store->set_float("third", 1.0f / 3.0f);
  store->set_string("name", "Ace\tof\\Spades\n");
  store->set_string("empty", "");
  store->set_string("key\twith tab", "v");

  std::ostringstream out;
  kv::dump_store(*store, out);
  // Keys are ordered by their bytes, which puts the capital "Map" before "bossFight_normal_time".
  // Tabs, newlines and backslashes inside keys and values are escaped, so each entry stays on one
  // line and a real tab always separates two columns. Floats get just enough digits to read back
  // unchanged, so -1.0f becomes -1 and a third becomes 0.33333334.
  EXPECT_EQ(out.str(),
            "Map\tint\t-3\n"
            "bossFight_normal_time\tfloat\t-1\n"
            "empty\tstring\t\n"
            "key\\twith tab\tstring\tv\n"
            "name\tstring\tAce\\tof\\\\Spades\\n\n"
            "third\tfloat\t0.33333334\n"
            "tickets\tint\t120\n"
            "weapon1_dps\tfloat\t0.1\n");
  // Equality is exact here: the printed digits must give back the very same float.
  EXPECT_EQ(std::strtof("0.33333334", nullptr), 1.0f / 3.0f);
  EXPECT_EQ(std::strtof("0.1", nullptr), 0.1f);

  std::ostringstream empty;
  kv::dump_store(*Store::in_memory(), empty);
  EXPECT_EQ(empty.str(), "");
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old text is copied before the variable changes, since the pointer from getenv may not
    // outlast that. If there was none, old_ stays empty, which the destructor tells apart from a
    // variable set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirectory, OverrideThenXdgThenHomeAndCreatedWhenMissing) {
  TempDir dir;
  {
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
    ScopedEnv home("HOME", (dir / "home").c_str());

    // An explicit directory wins over both variables and is used as given, without "korvane"
    // added; missing parents are created too.
    auto chosen = kv::data_directory(dir / "custom" / "deep");
    ASSERT_TRUE(chosen) << chosen.error;
    EXPECT_EQ(chosen.path, dir / "custom" / "deep");
    EXPECT_TRUE(std::filesystem::is_directory(chosen.path));

    auto from_xdg = kv::data_directory();
    ASSERT_TRUE(from_xdg) << from_xdg.error;
    EXPECT_EQ(from_xdg.path, dir / "xdg" / "korvane");
    EXPECT_TRUE(std::filesystem::is_directory(from_xdg.path));
    // The new directory is open to its owner alone, mode 0700, with nothing for group or others.
    EXPECT_EQ(std::filesystem::status(from_xdg.path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
  // Unset, empty and relative values are all passed over in favour of HOME. The cast gives the
  // list one element type, as a bare nullptr would not match the texts.
  for (const char* xdg_value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", xdg_value);
    ScopedEnv home("HOME", (dir / "home").c_str());
    auto from_home = kv::data_directory();
    ASSERT_TRUE(from_home) << from_home.error;
    EXPECT_EQ(from_home.path, dir / "home" / ".local" / "share" / "korvane");
  }
  {
    // A regular file stands where a parent directory is needed, so creation fails whatever rights
    // the test runs with.
    write_file(dir / "plain_file", "x");
    auto blocked = kv::data_directory(dir / "plain_file" / "sub");
    EXPECT_FALSE(blocked);
    EXPECT_NE(blocked.error.find("cannot create the data directory"), std::string::npos)
        << blocked.error;
  }
}

}  // namespace
