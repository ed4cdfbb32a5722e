/*
 * Runs database work as transactions over a fixed set of connections. Reads, and writes on other
 * dialects, borrow an idle connection for one transaction and hand it back. SQLite writes instead
 * go through a queue to one thread with its own connection, which commits whatever has gathered as
 * a group and then reports to each writer. Two mutexes split the state: one guards the idle
 * connections, the other the queue, the stop flag and the finished marks.
 */
#include "database.h"

#include <charconv>

#include "postgres_database.h"
#include "sqlite_database.h"

namespace kv::backend {

// A null cell reads as 0. Otherwise the whole cell must be one number in range: "12" gives 12,
// while "12a", an empty cell or a value too large for 64 bits throws.
std::int64_t SqlRow::integer(std::size_t i) const {
  const auto& cell = cells.at(i);
  if (!cell) return 0;
  std::int64_t value = 0;
  const char* begin = cell->data();
  const char* end = begin + cell->size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) {
    throw DatabaseError("column " + std::to_string(i) + " is not an integer", false);
  }
  return value;
}

namespace {

// Keeps only a reference, so the view and the text it returns are valid no longer than the row
// behind it.
class RowOfRows : public SqlRowView {
 public:
  explicit RowOfRows(const SqlRow& row) : row_(row) {}
  bool is_null(std::size_t i) const override { return row_.is_null(i); }
  std::int64_t integer(std::size_t i) const override { return row_.integer(i); }
  std::string_view text(std::size_t i) const override {
    const auto& cell = row_.cells.at(i);
    return cell ? std::string_view(*cell) : std::string_view();
  }

 private:
  const SqlRow& row_;
};

}  // namespace

void Transaction::each(std::string_view sql, const SqlParams& params,
                       const std::function<void(const SqlRowView&)>& row) {
  for (const SqlRow& r : exec(sql, params)) row(RowOfRows(r));
}

// Names go into the SQL exactly as given, so pass fixed identifiers: table `t` with columns `a`
// and `b` gives "SELECT a, b FROM t".
void Transaction::scan(std::string_view table, const std::vector<std::string>& columns,
                       const std::function<void(const SqlRowView&)>& row) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i == 0 ? "" : ", ") + columns[i];
  sql += " FROM ";
  sql += table;
  each(sql, {}, row);
}

// Accepts the same forms as open_database(), so change both together. "sqlite:" is 7 characters,
// hence a bare prefix without a path is refused.
bool is_database_address(const std::string& address) {
  return (address.rfind("sqlite:", 0) == 0 && address.size() > 7) ||
         address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> open_database(const std::string& address) {
  if (address.rfind("sqlite:", 0) == 0 && address.size() > 7) {
    return std::make_unique<SqliteDatabase>(address.substr(7));
  }
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
    return std::make_unique<PostgresDatabase>(address);
  }
  throw DatabaseError("database address must be sqlite:PATH or postgresql://...", false);
}

DatabasePool::DatabasePool(const std::string& address, std::size_t size) {
  // Each SQLite connection gets its own in-memory database, so the writer's
  // tables would be invisible to every reader.
  if (address == "sqlite::memory:" || address.rfind("sqlite:file::memory:", 0) == 0) {
    throw DatabaseError("an in-memory SQLite database cannot be shared by the server's connections; give a file",
                        false);
  }
  // With no connection, front() below would have nothing to read and acquire() would wait forever.
  if (size == 0) size = 1;
  for (std::size_t i = 0; i < size; ++i) idle_.push_back(open_database(address));
  dialect_ = idle_.front()->dialect();
  if (dialect_ == Dialect::sqlite) {
    // This connection comes on top of `size` and never enters `idle_`, so readers cannot take it.
    writer_ = open_database(address);
    writer_thread_ = std::thread([this] { write_loop(); });
  }
}

DatabasePool::~DatabasePool() {
  // The thread runs only for SQLite; other dialects have nothing to drain.
  if (!writer_thread_.joinable()) return;
  {
    std::lock_guard lock(group_mutex_);
    stopping_ = true;
  }
  group_wake_.notify_one();
  writer_thread_.join();
}

// Blocks without a time limit until a connection is idle, so each one taken must be released, also
// when the work throws.
std::unique_ptr<Database> DatabasePool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty(); });
  auto db = std::move(idle_.back());
  idle_.pop_back();
  return db;
}

void DatabasePool::release(std::unique_ptr<Database> db) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
  }
  available_.notify_one();
}

void DatabasePool::maintain() {
  auto db = acquire();
  try {
    db->maintain();
  } catch (...) {
    release(std::move(db));
    throw;
  }
  release(std::move(db));
}

void DatabasePool::enqueue(QueuedWrite* write) {
  {
    std::lock_guard lock(group_mutex_);
    queued_.push_back(write);
  }
  group_wake_.notify_one();
}

// The entry lives on the heap because the caller does not wait; write_loop() deletes it after
// calling `done`.
void DatabasePool::write_async(std::function<void(Transaction&)> body, std::function<void(std::exception_ptr)> done) {
  auto* w = new QueuedWrite;
  w->owned_body = std::move(body);
  w->body = &w->owned_body;
  w->done = std::move(done);
  enqueue(w);
}

void DatabasePool::write_loop() {
  std::unique_lock lock(group_mutex_);
  for (;;) {
    group_wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopping, and everything written
    std::vector<QueuedWrite*> group;
    // Takes the whole queue at once. Three writes that arrive during a commit therefore share the
    // next one.
    group.swap(queued_);
    lock.unlock();
    commit_group(group);
    std::vector<QueuedWrite*> waiting;
    for (QueuedWrite* w : group) {
      // Without `done`, the entry belongs to a caller blocked in transact(), so it must not be
      // deleted here.
      if (!w->done) {
        waiting.push_back(w);
        continue;
      }
      try {
        w->done(w->error);
      } catch (...) {
        // NOTE: a report that fails must not take the writer down.
      }
      delete w;
    }
    lock.lock();
    // Under the lock: a woken writer returns and its entry is gone.
    for (QueuedWrite* w : waiting) {
      w->finished = true;
      w->wake.notify_one();
    }
  }
}

void DatabasePool::commit_group(const std::vector<QueuedWrite*>& group) {
  try {
    writer_->transact(true, [&](Transaction& tx) {
      // A lone write needs no savepoint: its exception leaves the transaction and is recorded
      // below.
      if (group.size() == 1) {
        (*group[0]->body)(tx);
        return;
      }
      for (QueuedWrite* w : group) {
        tx.exec("SAVEPOINT queued_write");
        try {
          (*w->body)(tx);
        } catch (...) {
          w->error = std::current_exception();
          // Undoes this body alone, so the others in the group can still commit. The savepoint
          // itself survives a rollback, which is why the release follows on both paths.
          tx.exec("ROLLBACK TO queued_write");
        }
        tx.exec("RELEASE queued_write");
      }
    });
  } catch (...) {
    // Nothing of the group was committed.
    for (QueuedWrite* w : group) {
      // A body that failed by itself keeps its own error; the rest get the one that stopped the
      // group.
      if (!w->error) w->error = std::current_exception();
    }
  }
}

// On SQLite a writing `body` runs on the writer thread while the caller waits. It must not start
// another write through this function, since that thread would wait for itself.
void DatabasePool::transact(bool writes, const std::function<void(Transaction&)>& body) {
  if (writes && dialect_ == Dialect::sqlite) {
    QueuedWrite mine;
    mine.body = &body;
    enqueue(&mine);
    std::unique_lock lock(group_mutex_);
    // The write may be finished before this wait begins; the flag, checked under the lock, keeps
    // that wake-up from being lost.
    mine.wake.wait(lock, [&] { return mine.finished; });
    if (mine.error) std::rethrow_exception(mine.error);
    return;
  }
  auto db = acquire();
  try {
    db->transact(writes, body);
  } catch (...) {
    release(std::move(db));
    throw;
  }
  release(std::move(db));
}

}  // namespace kv::backend
