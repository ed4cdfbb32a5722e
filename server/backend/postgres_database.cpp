#include "postgres_database.h"

#include <pqxx/pqxx>

#include <charconv>

namespace kv::backend {

namespace {

class PgTx : public Transaction {
 public:
  explicit PgTx(pqxx::work& work) : work_(work) {}

  void each(std::string_view sql, const SqlParams& params,
            const std::function<void(const SqlRowView&)>& row) override {
    struct View : SqlRowView {
      const pqxx::row* r = nullptr;
      bool is_null(std::size_t i) const override { return (*r)[static_cast<int>(i)].is_null(); }
      std::int64_t integer(std::size_t i) const override {
        const auto& f = (*r)[static_cast<int>(i)];
        std::int64_t v = 0;
        if (f.is_null()) return 0;
        const auto [ptr, ec] = std::from_chars(f.c_str(), f.c_str() + f.size(), v);
        if (ec != std::errc() || ptr != f.c_str() + f.size()) {
          throw DatabaseError("column " + std::to_string(i) + " is not an integer", false);
        }
        return v;
      }
      std::string_view text(std::size_t i) const override {
        const auto& f = (*r)[static_cast<int>(i)];
        return f.is_null() ? std::string_view() : std::string_view(f.c_str(), f.size());
      }
    } view;
    const pqxx::result result = run(sql, params);
    for (const auto& r : result) {
      view.r = &r;
      row(view);
    }
  }

  SqlRows exec(std::string_view sql, const SqlParams& params) override {
    const pqxx::result result = run(sql, params);
    SqlRows rows;
    rows.reserve(result.size());
    for (const auto& r : result) {
      SqlRow row;
      row.cells.reserve(r.size());
      for (const auto& field : r) {
        if (field.is_null()) {
          row.cells.emplace_back(std::nullopt);
        } else {
          row.cells.emplace_back(std::string(field.c_str(), field.size()));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  pqxx::result run(std::string_view sql, const SqlParams& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const auto& p : params) {
      if (const auto* n = std::get_if<std::int64_t>(&p)) {
        texts.push_back(std::to_string(*n));
      } else {
        texts.push_back(std::get<std::string>(p));
      }
    }
    pqxx::result result;
    try {
      result = work_.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(texts));
    } catch (const pqxx::unique_violation& e) {
      throw DatabaseError(e.what(), true);
    } catch (const pqxx::sql_error& e) {
      throw DatabaseError(e.what(), false);
    }
    return result;
  }

  pqxx::work& work_;
};

}  // namespace

struct PostgresDatabase::Connection {
  explicit Connection(const std::string& address) : c(address) {}
  pqxx::connection c;
};

PostgresDatabase::PostgresDatabase(const std::string& address) : address_(address) {
  try {
    connection_ = std::make_unique<Connection>(address);
  } catch (const std::exception& e) {
    // NOTE: libpqxx's message names host and port, never the password.
    throw DatabaseError(std::string("cannot connect to PostgreSQL: ") + e.what(), false);
  }
}

PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::transact(bool /*writes*/, const std::function<void(Transaction&)>& body) {
  try {
    if (!connection_ || !connection_->c.is_open()) {
      connection_ = std::make_unique<Connection>(address_);
    }
    pqxx::work work(connection_->c);
    PgTx tx(work);
    body(tx);
    work.commit();
  } catch (const pqxx::broken_connection& e) {
    // The next transaction opens a new connection.
    connection_.reset();
    throw DatabaseError(std::string("PostgreSQL connection lost: ") + e.what(), false);
  } catch (const pqxx::unique_violation& e) {
    throw DatabaseError(e.what(), true);
  } catch (const pqxx::sql_error& e) {
    throw DatabaseError(e.what(), false);
  }
}

}  // namespace kv::backend
