#pragma once
#include <functional>
#include <map>
#include <string>

#include "database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kv::backend {

// SQLite in WAL mode. Writing transactions start with BEGIN IMMEDIATE so two
// writers queue on the busy timeout instead of failing on lock upgrade.
// NOTE: automatic checkpoints are off, since one would stall whichever
// request happened to commit the thousandth page; maintain() checkpoints
// passively instead, and the last connection to close checkpoints anyway.
class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Dialect dialect() const override { return Dialect::sqlite; }
  void transact(bool writes, const std::function<void(Transaction&)>& body) override;
  void maintain() override;

 private:
  class Tx;
  void exec_plain(const char* sql);
  sqlite3* db_ = nullptr;
  // Prepared once per connection; the SQL text is the key.
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace kv::backend
