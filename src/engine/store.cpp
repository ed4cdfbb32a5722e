/*
 * Keeps typed key-value entries in memory and saves their changes to an SQLite file in batches.
 * Opening creates the file when it is absent or empty, checks it over a read-only connection,
 * loads the rows and then prepares the write statements; from there on, reads are answered from
 * the map. Setters and remove() list changed entries in dirty_, and end_frame() or flush() writes
 * that list in one transaction, keeping it for the next call when the write fails. A store whose
 * db_ is null takes the same calls but writes nothing to disk.
 */
#include "engine/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

#include "engine/log.h"
#include "engine/file_names.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Opening may wait for another program's transaction; a frame's commit waits
// only briefly and retries next frame, so the game never stalls on a lock.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kFrameBusyTimeoutMs = 250;

// The type column holds the StoreType number, which load_rows() checks against the storage class
// of value. WITHOUT ROWID keeps the rows in the key's own b-tree, so there is no second index to
// update.
constexpr const char* kCreateTable =
    "CREATE TABLE entries("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL, "
    "value"  // no affinity: the storage class stays as bound
    ") WITHOUT ROWID";

// The text in what continues the sentence after the file name, so it starts with a verb, as in "is
// corrupt (...)".
std::string untouched(const fs::path& file, std::string_view what) {
  std::string message = "store file " + quoted_path(file) + " ";
  message.append(what);
  message.append("; it was left untouched (move it away to start with an empty store)");
  return message;
}

// SQLite's integrity check reports one problem per line, and there can be
// hundreds: the message keeps the first and the count, the log one line
// with the first ten.
std::string corrupt(const fs::path& file, std::string_view detail) {
  // For "*** in database main ***", "row 1 missing" and "row 2 missing" on three lines, the banner
  // and its line break go, and the summary becomes "row 1 missing; 2 problems, listed in the log".
  std::string_view first = detail;
  constexpr std::string_view kBanner = "*** in database main ***";
  if (first.starts_with(kBanner)) first.remove_prefix(kBanner.size());
  while (!first.empty() && (first.front() == '\n' || first.front() == '\r' || first.front() == ' ')) {
    first.remove_prefix(1);
  }
  const auto end = first.find_first_of("\r\n");
  std::string summary(first.substr(0, end));
  if (summary.empty()) summary = "integrity check failed";
  // A line break with nothing but blanks after it still counts as a single problem.
  if (end != std::string_view::npos && first.find_first_not_of("\r\n ", end) != std::string_view::npos) {
    // One log line too: the first findings, then how many there were.
    constexpr int kShown = 10;
    std::string findings;
    int count = 0;
    for (std::string_view rest = first; !rest.empty();) {
      const auto stop = rest.find_first_of("\r\n");
      const std::string_view line = rest.substr(0, stop);
      rest = stop == std::string_view::npos ? std::string_view{} : rest.substr(stop + 1);
      if (line.empty()) continue;
      // The count runs on past kShown so that the total is right: 13 findings log ten lines and
      // "and 3 more".
      if (count++ < kShown) findings.append(findings.empty() ? "" : " | ").append(line);
    }
    if (count > kShown) findings += " | and " + std::to_string(count - kShown) + " more";
    log_error("store: SQLite's findings in {}: {}", quoted_path(file), findings);
    summary += "; " + std::to_string(count) + " problems, listed in the log";
  }
  return untouched(file, "is corrupt (" + summary + ")");
}

// A store that SQLite cannot open or read at all, for a reason other than
// damage (permissions, a lock, a read-only disk).
std::string unreadable(const fs::path& file, std::string_view detail) {
  return untouched(file, "cannot be read (" + std::string(detail) + ")");
}

// Owns one connection; closing never throws and never checkpoints a file
// that is only being inspected (read-only connections do not).
struct Connection {
  // sqlite3_open_v2() usually hands out a handle even when it fails. It has to be closed all the
  // same, and it carries the error text; null means that there was no memory for it.
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
  const char* message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// Declare it after its Connection, so that it is finalized before the connection closes.
// Finalizing null does nothing, so a failed prepare needs no special handling.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Runs a statement that yields at most one integer (a pragma, a count).
int query_int(sqlite3* db, const char* sql, std::int64_t& out) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.stmt);
  if (rc == SQLITE_ROW) {
    out = sqlite3_column_int64(s.stmt, 0);
    return SQLITE_OK;
  }
  // No row counts as 0 and as success. On an error, out keeps the value the caller gave it.
  if (rc == SQLITE_DONE) {
    out = 0;
    return SQLITE_OK;
  }
  return rc;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// An extended result code carries its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
// and 779 & 0xff is 11, SQLITE_CORRUPT.
bool is_corruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Flushes a directory's entries, so a file just renamed into it stays there
// after a power cut.
void sync_directory(const fs::path& dir) {
  // A bare file name has an empty parent path, which stands for the working directory. Failures
  // are ignored, because the file is already in place and readable.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The empty suffix removes the file itself, the others the names SQLite derives from it. A file
// that is not there is no error.
void remove_with_side_files(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
}

// create_store_file() names its temporaries with this and open() passes the same marker when
// clearing old ones, so both have to use this constant.
constexpr std::string_view kNewMarker = ".new-";

// Builds a complete, marked store in WAL mode under a temporary name and
// then puts it in place, so that a kill at any moment leaves either no
// store or a whole one, never a half-made file with a hot journal.
// replace_empty: the store file exists and is empty, and is replaced.
std::string create_store_file(const fs::path& file, bool replace_empty) {
  // The temporary lies beside the store because rename() and link() work only within one file
  // system.
  const fs::path temporary = temporary_beside(file, kNewMarker);
  remove_with_side_files(temporary);
  // The callers' detail, such as strerror(errno), is evaluated before the cleanup runs, so a
  // failing removal cannot change the reported reason.
  const auto failed = [&](std::string_view detail) {
    remove_with_side_files(temporary);
    return "cannot create store file " + quoted_path(file) + ": " + std::string(detail);
  };
  {
    Connection c;
    int rc = sqlite3_open_v2(temporary.c_str(), &c.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(c.message());
    // Both marks are stored in the database header and are written in the same transaction as the
    // table, so no committed state has the table without them.
    const std::string mark = "PRAGMA application_id = " + std::to_string(Store::kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(Store::kSchemaVersion);
    // The journal mode comes before BEGIN because SQLite cannot switch to WAL inside a
    // transaction.
    if (exec(c.db, "PRAGMA journal_mode = WAL") != SQLITE_OK || exec(c.db, "BEGIN IMMEDIATE") != SQLITE_OK ||
        exec(c.db, kCreateTable) != SQLITE_OK || exec(c.db, mark.c_str()) != SQLITE_OK ||
        exec(c.db, "COMMIT") != SQLITE_OK) {
      return failed(c.message());
    }
    // Closing the only connection writes the log back and removes it, so
    // the temporary is one self-contained file.
    rc = sqlite3_close(c.db);
    // Cleared so that the destructor does not close the handle again; the message below therefore
    // comes from the result code alone.
    c.db = nullptr;
    if (rc != SQLITE_OK) return failed(sqlite3_errstr(rc));
  }
  if (replace_empty) {
    std::error_code ec;
    if (fs::file_size(file, ec) != 0 || ec) {
      // Someone else filled it meanwhile: theirs is validated as it stands.
      remove_with_side_files(temporary);
      return {};
    }
    // The rename swaps the empty file for the finished one in a single step and uses up the
    // temporary name, so nothing remains to be removed.
    if (::rename(temporary.c_str(), file.c_str()) != 0) return failed(std::strerror(errno));
  } else {
    // link() never replaces: when two starts race, the first store wins and
    // the other start opens it.
    if (::link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST) {
      return failed(std::strerror(errno));
    }
    // After a successful link() the file has two names and this drops the temporary one. After
    // EEXIST it discards our unused copy, and open() goes on to validate the other start's store.
    remove_with_side_files(temporary);
  }
  sync_directory(file.parent_path());
  return {};
}

// A hot journal is the record SQLite keeps to undo a write that a crash cut
// short. Only a connection that may write can play it back; until then a
// read-only connection refuses the file ("attempt to write a readonly
// database"). Playing it back restores the last committed state, so it is
// done before anything else looks at the file.
void roll_back_hot_journal(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file.string() + "-journal", ec)) return;
  Connection c;
  // Without SQLITE_OPEN_CREATE a file that has vanished is not made anew. A failure is not
  // reported here; the validation that follows meets the same file and words the error.
  if (sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
  std::int64_t ignored = 0;
  // Any read takes the shared lock, which is when SQLite rolls back.
  const int rc = query_int(c.db, "SELECT count(*) FROM sqlite_schema", ignored);
  if (rc == SQLITE_OK) log_info("store: {} had an unfinished write; it was rolled back", quoted_path(file));
}

// Checks, on a read-only connection, that the file is a healthy store of
// ours. A read-only connection neither rolls back a journal nor checkpoints,
// so whatever the file is, it is not modified.
std::string validate_store_file(const fs::path& file) {
  Connection c;
  int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) return unreadable(file, c.message());
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
  std::int64_t application_id = 0;
  rc = query_int(c.db, "PRAGMA application_id", application_id);
  // Tested ahead of is_corruption(), which also accepts SQLITE_NOTADB and would report a foreign
  // file as a damaged store.
  if ((rc & 0xff) == SQLITE_NOTADB) {
    return untouched(file, "is not a Korvane store (it is not an SQLite database)");
  }
  if (is_corruption(rc)) return corrupt(file, c.message());
  if (rc == SQLITE_READONLY_ROLLBACK) {
    return unreadable(file, "an unfinished write needs rolling back, which needs write access to the file and its folder");
  }
  if (rc != SQLITE_OK) return unreadable(file, c.message());
  if (application_id != Store::kApplicationId) {
    char id[16];
    // The id is a signed 32-bit number, so the mask drops the sign extension: -1 prints as
    // 0xffffffff. Ten characters and the terminator fit the buffer.
    std::snprintf(id, sizeof id, "0x%08x", static_cast<unsigned>(application_id & 0xffffffff));
    return untouched(file, std::string("is not a Korvane store (an SQLite database with ") +
                               "application_id " + id + ")");
  }
  std::int64_t version = 0;
  rc = query_int(c.db, "PRAGMA user_version", version);
  if (rc != SQLITE_OK) return corrupt(file, c.message());
  // A schema number from 1 up to kSchemaVersion is accepted; a higher one is refused, since this
  // program cannot know what its rows mean.
  if (version > Store::kSchemaVersion) {
    return untouched(file, "was written by a newer Korvane (schema " + std::to_string(version) +
                               ", this program knows " +
                               std::to_string(Store::kSchemaVersion) + ")");
  }
  // SQLite's default user_version is 0, while create_store_file() commits the version together
  // with the id.
  if (version < 1) return corrupt(file, "marked as ours but without a schema version");

  Statement check;
  // quick_check skips comparing index contents with their tables, which makes it faster than
  // integrity_check. A healthy file gives one row reading "ok", so the first row is enough to
  // decide.
  rc = sqlite3_prepare_v2(c.db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
  if (rc != SQLITE_OK) return corrupt(file, c.message());
  rc = sqlite3_step(check.stmt);
  if (rc != SQLITE_ROW) return corrupt(file, c.message());
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
  if (!verdict || std::strcmp(verdict, "ok") != 0) {
    return corrupt(file, verdict ? verdict : "integrity check failed");
  }

  // A database without our table still passes the integrity check, so its presence is asked for
  // separately.
  std::int64_t tables = 0;
  rc = query_int(c.db,
                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'",
                 tables);
  if (rc != SQLITE_OK) return corrupt(file, c.message());
  if (tables != 1) return corrupt(file, "the entries table is missing");
  return {};
}

// The sibling files SQLite may create while a file is inspected.
struct SideFiles {
  bool wal = false;
  bool shm = false;
};

// Call this before the inspection; tidy_side_files() needs the earlier state to tell SQLite's new
// files from those that were already there.
SideFiles side_files_of(const fs::path& file) {
  std::error_code ec;
  return {fs::exists(file.string() + "-wal", ec), fs::exists(file.string() + "-shm", ec)};
}

// Removes the empty side files that inspecting a refused file left behind.
void tidy_side_files(const fs::path& file, SideFiles before) {
  std::error_code ec;
  const std::string wal = file.string() + "-wal";
  // A log that existed before, or that is not empty, stays, since it may hold commits not yet in
  // the main file. The -shm file goes only along with a removed log.
  if (!before.wal && fs::exists(wal, ec) && fs::file_size(wal, ec) == 0 && !ec) {
    fs::remove(wal, ec);
    if (!before.shm) fs::remove(file.string() + "-shm", ec);
  }
}

}  // namespace

// dump_store_entry() prints these names, so changing one changes the dump format.
std::string_view store_type_name(StoreType type) {
  switch (type) {
    case StoreType::Int: return "int";
    case StoreType::Float: return "float";
    case StoreType::String: return "string";
  }
  return "unknown";
}

struct Store::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;

  ~Db() {
    // The statements belong to the connection and are finalized before it is closed.
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, erase}) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }

  // Steps a prepared statement to completion and resets it for reuse.
  int run(sqlite3_stmt* s) const {
    int rc = sqlite3_step(s);
    // A statement must be reset before it can be bound again, after a failure too. The result of
    // the reset only repeats the step's error and is dropped.
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  }
};

Store::Store() = default;

Store::~Store() {
  // This is the last attempt to save, and its result reaches nobody; a caller that must know calls
  // flush() first. No checkpoint is requested, because SQLite normally runs one when the last
  // connection to a WAL file closes.
  if (db_ && !dirty_.empty()) commit(false);
}

// With db_ null, mark_dirty() lists nothing and commit() reports success at once.
std::unique_ptr<Store> Store::in_memory() { return std::unique_ptr<Store>(new Store()); }

StoreOpenResult Store::open(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  const bool present = fs::exists(status);
  if (present && !fs::is_regular_file(status)) {
    return {nullptr, "store file " + quoted_path(file) + " is not a regular file"};
  }
  remove_stale_temporaries(file.parent_path().empty() ? fs::path(".") : file.parent_path(),
                           file.filename().string() + std::string(kNewMarker));
  // This comes before validation, whose read-only connection cannot play a journal back.
  if (present) roll_back_hot_journal(file);
  // Taken after the rollback, which can itself change the side files, and before validation, which
  // may add some.
  const SideFiles before = side_files_of(file);
  bool fresh = !present;
  if (present) {
    const auto size = fs::file_size(file, ec);
    // A size that cannot be read does not count as empty, so an existing file is not replaced on a
    // guess.
    fresh = !ec && size == 0;
  }
  if (fresh) {
    // A newly created file goes through the same validation below, which also covers the case
    // where another start put its store there first.
    if (std::string error = create_store_file(file, present); !error.empty()) return {nullptr, std::move(error)};
  }
  if (std::string error = validate_store_file(file); !error.empty()) {
    tidy_side_files(file, before);
    return {nullptr, std::move(error)};
  }

  std::unique_ptr<Store> store(new Store());
  // Set before load_rows(), which names the file in its errors.
  store->path_ = file;
  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(file.c_str(), &db->db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) return {nullptr, unreadable(file, db->db ? sqlite3_errmsg(db->db) : "out of memory")};
  // SQLite falls back to a read-only connection when the file cannot be written, so a successful
  // open alone does not show that saving will work.
  if (sqlite3_db_readonly(db->db, "main") == 1) {
    return {nullptr, "store file " + quoted_path(file) +
                         " is read-only, so nothing could be saved (give the player write access to it and its folder)"};
  }
  sqlite3_busy_timeout(db->db, kFrameBusyTimeoutMs);

  // Load before anything is written, so a bad row is refused untouched too.
  if (std::string error = store->load_rows(db->db); !error.empty()) return {nullptr, error};

  {
    Statement mode;
    if (sqlite3_prepare_v2(db->db, "PRAGMA journal_mode = WAL", -1, &mode.stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(mode.stmt) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(mode.stmt, 0));
      if (!name || std::strcmp(name, "wal") != 0) {
        log_warn("store: {} stays in {} mode; saving is slower", quoted_path(file),
                 name ? name : "its journal");
      }
    }
  }
  // In WAL mode this syncs at checkpoints instead of at each commit: a power cut may undo the
  // latest commits but leaves the database consistent.
  exec(db->db, "PRAGMA synchronous = NORMAL");

  // Each slot points into Db, so if a later statement fails to prepare, the Db destructor
  // finalizes the ones already made.
  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } const statements[] = {
      {&db->begin, "BEGIN IMMEDIATE"},
      {&db->commit, "COMMIT"},
      {&db->rollback, "ROLLBACK"},
      {&db->upsert, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)"},
      {&db->erase, "DELETE FROM entries WHERE key = ?1"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v3(db->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) !=
        SQLITE_OK) {
      return {nullptr, unreadable(file, sqlite3_errmsg(db->db))};
    }
  }
  // Handed over last: on the error returns above, the store's destructor finds db_ null and does
  // not try to commit.
  store->db_ = std::move(db);
  return {std::move(store), {}};
}

std::string Store::load_rows(sqlite3* db) {
  Statement rows;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries", -1, &rows.stmt,
                              nullptr);
  if (rc != SQLITE_OK) return corrupt(path_, sqlite3_errmsg(db));
  while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
    // A zero-length key comes back as a null pointer. The length is taken from SQLite rather than
    // from a terminator, so a key containing a zero byte stays whole.
    const auto* key_text = static_cast<const char*>(sqlite3_column_blob(rows.stmt, 0));
    std::string key(key_text ? key_text : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(rows.stmt, 0)));
    const std::int64_t type = sqlite3_column_int64(rows.stmt, 1);
    // Read ahead of the value itself, because the reported type is no longer dependable once a
    // column call has converted the value.
    const int storage = sqlite3_column_type(rows.stmt, 2);
    Value value;
    bool valid = sqlite3_column_type(rows.stmt, 1) == SQLITE_INTEGER;
    if (valid && type == static_cast<int>(StoreType::Int)) {
      // Read as 64 bits so that the range check sees the real number: 2147483648 is refused
      // instead of turning into -2147483648.
      const std::int64_t v = sqlite3_column_int64(rows.stmt, 2);
      valid = storage == SQLITE_INTEGER && v >= std::numeric_limits<std::int32_t>::min() &&
              v <= std::numeric_limits<std::int32_t>::max();
      value = static_cast<std::int32_t>(v);
    } else if (valid && type == static_cast<int>(StoreType::Float)) {
      // NOTE: SQLite stores a NaN as NULL; that is the only NULL we write.
      valid = storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL;
      value = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(sqlite3_column_double(rows.stmt, 2));
    } else if (valid && type == static_cast<int>(StoreType::String)) {
      valid = storage == SQLITE_TEXT || storage == SQLITE_BLOB;
      const auto* text = static_cast<const char*>(sqlite3_column_blob(rows.stmt, 2));
      value = std::string(text ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(rows.stmt, 2)));
    } else {
      valid = false;
    }
    // One bad row refuses the whole store, so a player never goes on with some of the entries
    // silently missing.
    if (!valid) return corrupt(path_, "the key \"" + key + "\" holds an invalid value");
    entries_.emplace(std::move(key), Entry{std::move(value)});
  }
  if (rc != SQLITE_DONE) return corrupt(path_, sqlite3_errmsg(db));
  // No removed-key markers exist right after loading, so all entries are live.
  live_count_ = entries_.size();
  return {};
}

StoreOpenResult Store::open_read_only(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {nullptr, "store file " + quoted_path(file) + " does not exist"};
  if (!fs::is_regular_file(file, ec)) {
    return {nullptr, "store file " + quoted_path(file) + " is not a regular file"};
  }
  // Even this way of opening may write to the file, since an interrupted write has to be undone
  // before a read-only connection can read it.
  roll_back_hot_journal(file);
  // An empty file reads as an empty store and is left as it is, without the table that open()
  // would create.
  if (fs::file_size(file, ec) == 0 && !ec) return {in_memory(), {}};
  const SideFiles before = side_files_of(file);
  std::string error = validate_store_file(file);
  // db_ stays null, so the result accepts changes, but they live in memory and do not reach the
  // file.
  std::unique_ptr<Store> store(new Store());
  store->path_ = file;
  if (error.empty()) {
    Connection c;
    if (sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      error = unreadable(file, c.message());
    } else {
      sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
      error = store->load_rows(c.db);
    }
  }
  // The connections used for validating and loading are closed by now, so SQLite has finished with
  // the side files. This runs after success as well as after an error.
  tidy_side_files(file, before);
  if (!error.empty()) return {nullptr, std::move(error)};
  return {std::move(store), {}};
}

// The getters, exists() and type_of() go through here, so a removed key whose row still awaits
// deletion already looks absent.
const Store::Entry* Store::find_live(std::string_view key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.live) return nullptr;
  return &it->second;
}

bool Store::exists(std::string_view key) const { return find_live(key) != nullptr; }

std::optional<StoreType> Store::type_of(std::string_view key) const {
  const Entry* entry = find_live(key);
  if (!entry) return std::nullopt;
  // The order of the variant's alternatives must match the StoreType numbers. commit() writes the
  // same index to the type column, so reordering either would misread existing files.
  return static_cast<StoreType>(entry->value.index());
}

std::int32_t Store::get_int(std::string_view key, std::int32_t fallback) const {
  const Entry* entry = find_live(key);
  // Types are not converted: a key holding a float gives the fallback here, as does a missing key.
  const auto* value = entry ? std::get_if<std::int32_t>(&entry->value) : nullptr;
  return value ? *value : fallback;
}

float Store::get_float(std::string_view key, float fallback) const {
  const Entry* entry = find_live(key);
  const auto* value = entry ? std::get_if<float>(&entry->value) : nullptr;
  return value ? *value : fallback;
}

std::string Store::get_string(std::string_view key, std::string_view fallback) const {
  const Entry* entry = find_live(key);
  const auto* value = entry ? std::get_if<std::string>(&entry->value) : nullptr;
  return value ? *value : std::string(fallback);
}

// Returns an entry that is live and queued for saving but may still hold its old value, so the
// caller must assign one. The iterator has to be the result of looking up the same key.
Store::Entry& Store::entry_for_write(Map::iterator it, std::string_view key) {
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), Entry{}).first;
    ++live_count_;
  } else if (!it->second.live) {
    // Setting a key again before its deletion was committed revives the marker. It is already
    // listed in dirty_, and commit() then writes the row instead of deleting it.
    it->second.live = true;
    ++live_count_;
  }
  mark_dirty(*it);
  return it->second;
}

void Store::mark_dirty(Map::value_type& node) {
  // The flag lists an entry once, so ten changes to a key between commits cost one write of the
  // last value.
  if (!db_ || node.second.dirty) return;
  node.second.dirty = true;
  // dirty_ keeps the address of the map's element, so a listed entry must not be erased before
  // commit() has dealt with it.
  dirty_.push_back(&node);
}

void Store::set_int(std::string_view key, std::int32_t value) {
  const auto it = entries_.find(key);
  if (it != entries_.end() && it->second.live) {
    const auto* old = std::get_if<std::int32_t>(&it->second.value);
    // Setting the value already held queues nothing, so code may set a key every frame without
    // causing writes. A value of another type is replaced.
    if (old && *old == value) return;
  }
  entry_for_write(it, key).value = value;
}

void Store::set_float(std::string_view key, float value) {
  const auto it = entries_.find(key);
  if (it != entries_.end() && it->second.live) {
    const auto* old = std::get_if<float>(&it->second.value);
    // Comparing bits makes an identical NaN count as unchanged, where == would rewrite it at each
    // call, and lets a change from 0.0 to -0.0 be saved.
    if (old && std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value)) return;
  }
  entry_for_write(it, key).value = value;
}

void Store::set_string(std::string_view key, std::string_view value) {
  const auto it = entries_.find(key);
  if (it != entries_.end() && it->second.live) {
    const auto* old = std::get_if<std::string>(&it->second.value);
    if (old && *old == value) return;
  }
  Entry& entry = entry_for_write(it, key);
  // Assigning into the existing string can reuse its memory.
  if (auto* text = std::get_if<std::string>(&entry.value)) {
    text->assign(value);
  } else {
    entry.value = std::string(value);
  }
}

std::int32_t Store::add_int(std::string_view key, std::int32_t delta) {
  // The sum is formed in 64 bits and then clamped, so 2147483647 plus 1 stays 2147483647 instead
  // of overflowing. The returned value is the clamped one that was stored.
  const std::int64_t sum = static_cast<std::int64_t>(get_int(key)) + delta;
  const auto value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  set_int(key, value);
  return value;
}

void Store::remove(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.live) return;
  --live_count_;
  // Without a database there is no row to delete, so no marker is needed.
  if (!db_) {
    entries_.erase(it);
    return;
  }
  // The entry stays as a marker until the commit has deleted its row.
  it->second.live = false;
  // Lets go of the old value, so a long text does not stay in memory until the commit.
  it->second.value = std::int32_t{0};
  mark_dirty(*it);
}

std::vector<std::string> Store::keys() const {
  std::vector<std::string> result;
  result.reserve(live_count_);
  for (const auto& [key, entry] : entries_) {
    if (entry.live) result.push_back(key);
  }
  // Sorting gives dump_store() the same order for the same contents.
  std::sort(result.begin(), result.end());
  return result;
}

bool Store::end_frame() { return commit(false); }

// Unlike end_frame(), this also asks SQLite to copy the log back into the main file, even when no
// entry has changed.
bool Store::flush() { return commit(true); }

// Returns true when no change is left unsaved, which includes a store without a file. A failed
// checkpoint does not alter that.
bool Store::commit(bool checkpoint) {
  if (!db_) return true;
  if (!dirty_.empty()) {
    Db& db = *db_;
    // BEGIN IMMEDIATE takes the write lock at the start, so another program's lock shows up here,
    // after at most the short frame timeout, and not halfway through the list.
    int rc = db.run(db.begin);
    for (std::size_t i = 0; rc == SQLITE_OK && i < dirty_.size(); ++i) {
      const auto& [key, entry] = *dirty_[i];
      // Deleting a key that was added and removed between two commits matches no row and is no
      // error.
      sqlite3_stmt* s = entry.live ? db.upsert : db.erase;
      // SQLITE_STATIC makes SQLite use the entry's own memory without a copy; the entry stays
      // unchanged until the statement has run and its bindings are cleared.
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (entry.live) {
        sqlite3_bind_int(s, 2, static_cast<int>(entry.value.index()));
        if (const auto* i32 = std::get_if<std::int32_t>(&entry.value)) {
          sqlite3_bind_int(s, 3, *i32);
        } else if (const auto* f = std::get_if<float>(&entry.value)) {
          // Widening a float to a double is exact, so the cast in load_rows() gives the same
          // number back.
          sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
          const auto& text = std::get<std::string>(entry.value);
          sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
      }
      rc = db.run(s);
      sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_OK) rc = db.run(db.commit);
    if (rc != SQLITE_OK) {
      // Copied first, because the rollback would overwrite the connection's error text.
      const std::string message = sqlite3_errmsg(db.db);
      // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself; there is
      // then no transaction to undo.
      if (!sqlite3_get_autocommit(db.db)) db.run(db.rollback);
      // Logged once per run of failures, since the retry may come with each frame.
      if (!failing_) {
        log_error("store: could not save {} ({}); the changes are kept and saving is retried",
                  quoted_path(path_), message);
      }
      failing_ = true;
      // dirty_ and the entries' flags are still as they were, so the next call writes the whole
      // list again.
      return false;
    }
    // Flags and removal markers are dropped only once the transaction is committed.
    for (Map::value_type* node : dirty_) {
      node->second.dirty = false;
      // The iterator is looked up first, so the erase does not depend on a key stored inside the
      // element it destroys.
      if (!node->second.live) entries_.erase(entries_.find(node->first));
    }
    dirty_.clear();
    ++commit_count_;
    if (failing_) log_info("store: saving {} works again", quoted_path(path_));
    failing_ = false;
  }
  if (checkpoint) {
    // A passive checkpoint copies what it can without waiting for other connections. A failure is
    // only a warning, because the commits remain in the log.
    const int rc = sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             nullptr, nullptr);
    if (rc != SQLITE_OK) {
      log_warn("store: could not write the log of {} back ({})", quoted_path(path_),
               sqlite3_errmsg(db_->db));
    }
  }
  return true;
}

namespace {

// Tabs separate the fields of a dump and line breaks its entries, so both are escaped inside
// texts. Escaping the backslash too keeps a real tab distinct from a typed \t.
void write_escaped(std::ostream& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\': out << "\\\\"; break;
      case '\t': out << "\\t"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      default: out << c;
    }
  }
}

}  // namespace

void dump_store_entry(const Store& store, std::string_view key, std::ostream& out) {
  const std::optional<StoreType> type = store.type_of(key);
  // A missing or removed key prints nothing at all.
  if (!type) return;
  write_escaped(out, key);
  out << '\t' << store_type_name(*type) << '\t';
  switch (*type) {
    case StoreType::Int: out << store.get_int(key); break;
    case StoreType::Float: {
      char buffer[32];
      // to_chars() writes the shortest text that reads back as the same float, so 0.1f prints as
      // 0.1, and it ignores the locale.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, store.get_float(key)).ptr;
      out.write(buffer, end - buffer);
      break;
    }
    case StoreType::String: write_escaped(out, store.get_string(key)); break;
  }
}

void dump_store(const Store& store, std::ostream& out) {
  for (const std::string& key : store.keys()) {
    dump_store_entry(store, key, out);
    out << '\n';
  }
}

DataDirectoryResult data_directory(const fs::path& override_dir) {
  fs::path dir;
  if (!override_dir.empty()) {
    dir = override_dir;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME");
             xdg && *xdg && fs::path(xdg).is_absolute()) {
    // NOTE: a relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
    dir = fs::path(xdg) / "korvane";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = fs::path(home) / ".local" / "share" / "korvane";
  } else {
    return {{}, "cannot find the data directory: HOME is not set (use --data-dir DIR)"};
  }
  std::error_code ec;
  // True only when the directory was made by this call, which decides about the permissions below.
  const bool created = fs::create_directories(dir, ec);
  if (ec) {
    return {dir, "cannot create the data directory " + quoted_path(dir) + ": " + ec.message()};
  }
  if (!fs::is_directory(dir, ec)) {
    return {dir, "the data directory " + quoted_path(dir) + " is not a directory"};
  }
  // A new directory is restricted to its owner, while one that already existed keeps the
  // permissions it has. A failure to set them is ignored.
  if (created) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  return {dir, {}};
}

}  // namespace kv
