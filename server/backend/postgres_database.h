#pragma once
#include <memory>
#include <string>

#include "database.h"

namespace kv::backend {

// PostgreSQL through libpqxx. Parameters are sent untyped, so the server
// infers each one's type from the statement.
class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(const std::string& address);
  ~PostgresDatabase() override;
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  Dialect dialect() const override { return Dialect::postgres; }
  void transact(bool writes, const std::function<void(Transaction&)>& body) override;

 private:
  struct Connection;
  std::string address_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace kv::backend
