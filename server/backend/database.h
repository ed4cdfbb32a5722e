#pragma once
// Storage access shared by the two database engines. Every statement is
// written once with numbered placeholders ($1, $2, ...) and every value
// travels as a bound parameter, never inside the SQL text.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace kv::backend {

using SqlParam = std::variant<std::int64_t, std::string>;
using SqlParams = std::vector<SqlParam>;

struct SqlRow {
  std::vector<std::optional<std::string>> cells;

  bool is_null(std::size_t i) const { return !cells.at(i).has_value(); }
  std::string text(std::size_t i) const { return cells.at(i).value_or(std::string()); }
  std::int64_t integer(std::size_t i) const;
};
using SqlRows = std::vector<SqlRow>;

class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& what, bool unique_violation)
      : std::runtime_error(what), unique_violation_(unique_violation) {}
  bool unique_violation() const { return unique_violation_; }

 private:
  bool unique_violation_;
};

// One row of a result, valid only while the callback that gets it runs.
class SqlRowView {
 public:
  virtual ~SqlRowView() = default;
  virtual bool is_null(std::size_t i) const = 0;
  virtual std::int64_t integer(std::size_t i) const = 0;
  virtual std::string_view text(std::size_t i) const = 0;  // empty for NULL
};

class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual SqlRows exec(std::string_view sql, const SqlParams& params = {}) = 0;
  // Calls `row` for each row without keeping them all: for scans of a
  // whole table.
  virtual void each(std::string_view sql, const SqlParams& params, const std::function<void(const SqlRowView&)>& row);
  // Calls `row` for every row of `table`, with `columns` in that order and
  // the rows in no particular order: the whole-table scan at start, which an
  // engine may stream faster than a query's result (PostgreSQL: COPY). The
  // names are the program's own, never outside input.
  virtual void scan(std::string_view table, const std::vector<std::string>& columns,
                    const std::function<void(const SqlRowView&)>& row);
};

enum class Dialect { sqlite, postgres };

// One connection to the database.
class Database {
 public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;
  // Runs `body` in one transaction: committed when it returns, rolled back
  // when it throws (the exception goes on to the caller). `writes` takes the
  // write lock up front where the engine needs that to avoid deadlocks.
  virtual void transact(bool writes, const std::function<void(Transaction&)>& body) = 0;
  // Housekeeping that should not fall on a request (SQLite: copying the
  // write-ahead log back into the database). Called from a quiet thread.
  virtual void maintain() {}
};

// Opens one connection for "sqlite:PATH" or "postgresql://..." (also
// "postgres://..."). Throws DatabaseError on a bad address or a failed open.
std::unique_ptr<Database> open_database(const std::string& address);

// True for the address forms open_database accepts.
bool is_database_address(const std::string& address);

// A fixed set of connections handed out one caller at a time.
//
// SQLite lets one writer in at a time, so its writing transactions go to one
// writer thread that commits them in groups: every write queued while a
// group runs joins the next one, each under a savepoint of its own (a
// failing one is undone alone). A commit per group instead of per write;
// each write is reported only once its group has committed.
class DatabasePool {
 public:
  DatabasePool(const std::string& address, std::size_t size);
  ~DatabasePool();
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  Dialect dialect() const { return dialect_; }
  void transact(bool writes, const std::function<void(Transaction&)>& body);
  // SQLite only (see groups_writes): queues a write and returns at once;
  // `done` runs on the writer thread after the group's commit, with the
  // write's error or null.
  void write_async(std::function<void(Transaction&)> body, std::function<void(std::exception_ptr)> done);
  bool groups_writes() const { return dialect_ == Dialect::sqlite; }
  void maintain();

 private:
  struct QueuedWrite {
    const std::function<void(Transaction&)>* body = nullptr;
    std::function<void(Transaction&)> owned_body;
    std::function<void(std::exception_ptr)> done;  // set: nobody waits
    std::exception_ptr error;
    bool finished = false;
    std::condition_variable wake;
  };
  std::unique_ptr<Database> acquire();
  void release(std::unique_ptr<Database> db);
  void enqueue(QueuedWrite* write);
  void write_loop();
  void commit_group(const std::vector<QueuedWrite*>& group);

  Dialect dialect_;
  std::mutex group_mutex_;
  std::condition_variable group_wake_;
  std::vector<QueuedWrite*> queued_;
  bool stopping_ = false;
  // The groups' own connection, so its page cache stays warm.
  std::unique_ptr<Database> writer_;
  std::thread writer_thread_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace kv::backend
