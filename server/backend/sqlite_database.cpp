/*
 * Runs SQL on one SQLite connection, a transaction at a time. transact begins, lends a Tx to the
 * body, then commits, or rolls back if anything throws. each and exec get their statement through
 * bind, which takes it from a cache that lives as long as the connection, and they reset it after
 * use. The connection is opened without SQLite's own locking, so two threads must not use it at
 * once.
 */
#include "sqlite_database.h"

#include <sqlite3.h>


namespace kv::backend {

namespace {

// Reads the connection's latest error, so it must run before another SQLite call replaces it. The
// flag is true for a duplicate in a unique or primary key.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  const int code = sqlite3_extended_errcode(db);
  throw DatabaseError(what + ": " + sqlite3_errmsg(db),
                      code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY);
}

}  // namespace

class SqliteDatabase::Tx : public Transaction {
 public:
  Tx(sqlite3* db, std::map<std::string, sqlite3_stmt*, std::less<>>& cache) : db_(db), cache_(cache) {}

  void each(std::string_view sql, const SqlParams& params,
            const std::function<void(const SqlRowView&)>& row) override {
    struct View : SqlRowView {
      sqlite3_stmt* stmt;
      bool is_null(std::size_t i) const override {
        return sqlite3_column_type(stmt, static_cast<int>(i)) == SQLITE_NULL;
      }
      // SQLite converts here and does not fail: NULL reads as 0.
      std::int64_t integer(std::size_t i) const override { return sqlite3_column_int64(stmt, static_cast<int>(i)); }
      std::string_view text(std::size_t i) const override {
        // Fetched before the byte count, because sqlite3_column_text may convert the value and so
        // change its length. The view lasts until the next step or reset.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, static_cast<int>(i)));
        return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, static_cast<int>(i))))
                 : std::string_view();
      }
    } view;
    // The callback must not run the same SQL text again: it would get this very statement from the
    // cache and restart it in the middle of the loop.
    view.stmt = bind(sql, params);
    try {
      for (;;) {
        const int rc = sqlite3_step(view.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db_, "step");
        row(view);
      }
    } catch (...) {
      // Reached also when the callback throws. A statement left unfinished in the cache would keep
      // its read open.
      sqlite3_reset(view.stmt);
      throw;
    }
    sqlite3_reset(view.stmt);
  }

  SqlRows exec(std::string_view sql, const SqlParams& params) override {
    sqlite3_stmt* stmt = bind(sql, params);
    SqlRows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        // sqlite3_reset reports the failed step's error again, so fail still finds it.
        sqlite3_reset(stmt);
        fail(db_, "step");
      }
      SqlRow row;
      const int columns = sqlite3_column_count(stmt);
      row.cells.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.cells.emplace_back(std::nullopt);
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.cells.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

 private:
  sqlite3_stmt* bind(std::string_view sql, const SqlParams& params) {
    sqlite3_stmt* stmt = prepare(sql);
    // A statement must be reset before it can be bound. Reset keeps old values, so they are
    // cleared too, or a parameter missing from this call would reuse an earlier one.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (int i = 1; i <= 64; ++i) n.push_back("$" + std::to_string(i));
      return n;
    }();
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string name = i < names.size() ? names[i] : "$" + std::to_string(i + 1);
      // SQLite takes $1 as a name and numbers parameters by first appearance: in a statement that
      // mentions $2 before $1, $2 has index 1. Hence the lookup by name.
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;  // the statement does not use this parameter
      int rc;
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        rc = sqlite3_bind_int64(stmt, index, *n);
      } else {
        const auto& s = std::get<std::string>(params[i]);
        // SQLITE_TRANSIENT makes SQLite copy the text, so params need not outlive the call.
        rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) fail(db_, "bind");
    }
    return stmt;
  }

 private:
  sqlite3_stmt* prepare(std::string_view sql) {
    // Keyed by the exact SQL text. Each distinct text stays prepared until the database closes, so
    // values belong in parameters and not in the text.
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      fail(db_, "prepare");
    }
    cache_.emplace(std::string(sql), stmt);
    return stmt;
  }

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*, std::less<>>& cache_;
};

SqliteDatabase::SqliteDatabase(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message and must be closed after
    // reading it.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open " + path + ": " + message, false);
  }
  sqlite3_busy_timeout(db_, 10000);
  try {
    exec_plain("PRAGMA journal_mode=WAL");
    exec_plain("PRAGMA synchronous=NORMAL");
    exec_plain("PRAGMA foreign_keys=ON");
    // Commits no longer copy the log back into the database file; maintain has to be called for
    // that, or the log keeps growing.
    exec_plain("PRAGMA wal_autocheckpoint=0");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() {
  // sqlite3_close refuses to close a connection that still has statements, so they go first.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteDatabase::exec_plain(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DatabaseError(std::string(sql) + ": " + message, false);
  }
}

void SqliteDatabase::maintain() {
  // PASSIVE copies what it can without waiting for readers or writers.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SqliteDatabase::transact(bool writes, const std::function<void(Transaction&)>& body) {
  // IMMEDIATE takes the write lock at the start, waiting up to the 10 seconds set above. A plain
  // BEGIN that read first could be refused when it later tries to write. This stands outside the
  // try, as a failed BEGIN leaves nothing to roll back.
  exec_plain(writes ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    {
      Tx tx(db_, statements_);
      body(tx);
    }
    exec_plain("COMMIT");
  } catch (...) {
    // Called directly and its result ignored, since SQLite may have rolled back already and the
    // first error is the one to pass on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace kv::backend
