// The reference for u_tickets.php: the same SQLite write transaction the
// server makes for a ticket upload (read the player by tag, write the new
// total), one after another in a plain single-threaded program with the
// server's settings (WAL, synchronous=NORMAL), with no HTTP around it.
//
//   korvane-backend-plain-writer DATABASE.sqlite PLAYERS SECONDS
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Runs SQL whose result rows are not needed and reports a failure on stderr. SQLite allocates the
// error text, so it has to go back through sqlite3_free.
bool run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "korvane-backend-plain-writer: %s: %s\n", sql, error ? error : "?");
  sqlite3_free(error);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvane-backend-plain-writer DATABASE.sqlite PLAYERS SECONDS\n");
    return 2;
  }
  const long players = std::strtol(argv[2], nullptr, 10);
  const double seconds = std::strtod(argv[3], nullptr);
  // Text that is not a number parses as 0 and is turned away here too. A positive player count
  // also keeps the modulo in the loop from dividing by zero.
  if (players <= 0 || seconds <= 0) {
    std::fprintf(stderr, "korvane-backend-plain-writer: PLAYERS and SECONDS must be positive\n");
    return 2;
  }
  sqlite3* db = nullptr;
  // Without the create flag a mistyped path fails instead of making an empty database. NOMUTEX
  // drops the connection's locking, which holds only while a single thread uses it.
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "korvane-backend-plain-writer: cannot open %s\n", argv[1]);
    return 1;
  }
  sqlite3_busy_timeout(db, 10000);
  // With automatic checkpoints off, no commit stops to copy the log back into the database, so the
  // log keeps growing during the run.
  if (!run(db, "PRAGMA journal_mode=WAL") || !run(db, "PRAGMA synchronous=NORMAL") ||
      !run(db, "PRAGMA wal_autocheckpoint=0")) {
    return 1;
  }
  // Prepared once and reused, so parsing the SQL is not part of a transaction. A failed prepare
  // leaves its pointer null, which the check below relies on.
  sqlite3_stmt *select = nullptr, *update = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, tag, name, tickets, tickets_at, weekly_tickets, weekly_at, weekly_epoch, "
                     "prev_weekly_tickets, prev_weekly_epoch, week_told, daily_told, weekly_reset_told, "
                     "name_changed_epoch, solo FROM players WHERE tag = ?1",
                     -1, &select, nullptr);
  sqlite3_prepare_v2(db,
                     "UPDATE players SET tickets = ?1, tickets_at = ?2, week_told = ?3, updated_at = ?4, "
                     "weekly_tickets = ?6, weekly_at = ?7 WHERE id = ?5",
                     -1, &update, nullptr);
  if (!select || !update) {
    std::fprintf(stderr, "korvane-backend-plain-writer: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  std::mt19937_64 rng(1);
  long done = 0;
  const auto begin = std::chrono::steady_clock::now();
  const auto end = begin + std::chrono::duration<double>(seconds);
  // Raised by one per transaction. The row gets the full value as tickets_at and a millionth of it
  // as updated_at: 1800000000000001 gives 1800000000.
  std::int64_t at = 1'800'000'000'000'000;
  while (std::chrono::steady_clock::now() < end) {
    // Tags run from bench1 to bench followed by PLAYERS. The database must already hold them all,
    // as a missing one ends the run.
    const std::string tag = "bench" + std::to_string(rng() % static_cast<unsigned long>(players) + 1);
    // Takes the write lock before the read, so the transaction never has to upgrade from reader to
    // writer halfway.
    if (!run(db, "BEGIN IMMEDIATE")) return 1;
    sqlite3_bind_text(select, 1, tag.data(), static_cast<int>(tag.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(select) != SQLITE_ROW) {
      std::fprintf(stderr, "korvane-backend-plain-writer: no player %s\n", tag.c_str());
      return 1;
    }
    // Columns count from 0 in the order of the SELECT. They are copied out before the reset, after
    // which the row can no longer be read.
    const std::int64_t id = sqlite3_column_int64(select, 0);
    const std::int64_t week_told = sqlite3_column_int64(select, 10);
    const std::int64_t weekly = sqlite3_column_int64(select, 5), weekly_at = sqlite3_column_int64(select, 6);
    sqlite3_reset(select);
    sqlite3_bind_int64(update, 1, static_cast<std::int64_t>(rng() % 1000000));
    sqlite3_bind_int64(update, 2, ++at);
    // The week_told and weekly values go back as they were read; the ticket total and the two
    // times are what changes.
    sqlite3_bind_int64(update, 3, week_told);
    sqlite3_bind_int64(update, 4, at / 1000000);
    sqlite3_bind_int64(update, 5, id);
    sqlite3_bind_int64(update, 6, weekly);
    sqlite3_bind_int64(update, 7, weekly_at);
    if (sqlite3_step(update) != SQLITE_DONE) {
      std::fprintf(stderr, "korvane-backend-plain-writer: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    sqlite3_reset(update);
    if (!run(db, "COMMIT")) return 1;
    ++done;
  }
  // The clock is read again because the last transaction may finish after the planned end, and the
  // rate must cover the time really spent.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.0f transactions/s (%ld in %.1f s)\n", static_cast<double>(done) / elapsed, done, elapsed);
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  sqlite3_close(db);
  return 0;
}
