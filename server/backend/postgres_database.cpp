/*
 * Runs SQL on one PostgreSQL connection, a transaction at a time. transact reopens the connection
 * if needed, lends a PgTx to the body and commits once the body returns; an exception drops the
 * work uncommitted. Queries go through run and arrive as a complete result, while scan streams a
 * table and parses its lines with CopyRow. Row views handed to callbacks point into buffers that
 * the next row or the end of the call may replace, so a callback must copy what it keeps.
 * libpqxx's SQL errors become DatabaseError, whose flag is true for a unique violation.
 */
#include "postgres_database.h"

#include <pqxx/pqxx>
#include <pqxx/stream_from>

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace kv::backend {

namespace {

// One line of COPY's text format: fields split by tabs, \N for NULL, and
// backslash escapes in the text, which only the fields that have one pay for.
class CopyRow : public SqlRowView {
 public:
  // The fields point into line or into spare_, so the caller must keep line unchanged while it
  // reads the row, and the next parse invalidates them.
  void parse(std::string_view line, std::size_t columns) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    fields_.clear();
    used_ = 0;
    // Sized before any field points into it.
    if (spare_.size() < columns) spare_.resize(columns);
    std::size_t start = 0;
    for (;;) {
      // Checked before the field is stored, so field() runs at most once per column and used_
      // stays within spare_. With three columns, a third tab leads to this error.
      if (fields_.size() == columns) throw DatabaseError("COPY row has more fields than columns", false);
      // COPY writes a tab inside a value as backslash and t, so a raw tab is a separator. Two tabs
      // in a row give an empty text, not a NULL.
      const std::size_t tab = line.find('\t', start);
      const std::string_view raw = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      fields_.push_back(field(raw));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (fields_.size() != columns) {
      throw DatabaseError("COPY row has fewer fields than columns", false);
    }
  }

  bool is_null(std::size_t i) const override { return fields_.at(i).null; }
  std::int64_t integer(std::size_t i) const override {
    const Field& f = fields_.at(i);
    if (f.null) return 0;
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(f.text.data(), f.text.data() + f.text.size(), v);
    // The whole text must be a number in range: "12a", an empty text and an overflowing value are
    // refused.
    if (ec != std::errc() || ptr != f.text.data() + f.text.size()) {
      throw DatabaseError("column " + std::to_string(i) + " is not an integer", false);
    }
    return v;
  }
  std::string_view text(std::size_t i) const override { return fields_.at(i).text; }

 private:
  struct Field {
    std::string_view text;
    bool null = false;
  };

  Field field(std::string_view raw) {
    // Compared before unescaping: a text that really consists of backslash and N arrives with its
    // backslash doubled and so does not match.
    if (raw == "\\N") return {{}, true};
    if (raw.find('\\') == std::string_view::npos) return {raw, false};
    // Growing spare_ here could move short strings that earlier fields of this row already point
    // into, which is why parse sizes it first.
    std::string& out = spare_[used_++];
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // A lone backslash at the end has nothing to escape and is kept as it is.
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        out += raw[i];
        continue;
      }
      const char c = raw[++i];
      switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x': {
          int v = 0, digits = 0;
          // At most two hex digits belong to the escape: \x414 gives 4 * 16 + 1 = 65, an A, and
          // then a plain 4.
          while (digits < 2 && i + 1 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1]))) {
            const char h = raw[++i];
            v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            ++digits;
          }
          if (digits == 0) out += 'x';
          else out += static_cast<char>(v);
          break;
        }
        default:
          if (c >= '0' && c <= '7') {
            int v = c - '0';
            // Up to three octal digits: \101 goes 1, 8, 65 and gives an A. The cast keeps one byte
            // of a larger value.
            for (int digits = 1; digits < 3 && i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7'; ++digits)
              v = v * 8 + (raw[++i] - '0');
            out += static_cast<char>(v);
          } else {
            out += c;  // \\ and any other character stand for themselves
          }
      }
    }
    return {out, false};
  }

  std::vector<Field> fields_;
  // Unescaped texts of the current row; kept between rows to spare the heap.
  std::vector<std::string> spare_;
  std::size_t used_ = 0;
};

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
        // The characters belong to the query result, not to the field object f, so the view stays
        // good after f is gone, until each returns.
        return f.is_null() ? std::string_view() : std::string_view(f.c_str(), f.size());
      }
    } view;
    const pqxx::result result = run(sql, params);
    for (const auto& r : result) {
      view.r = &r;
      row(view);
    }
  }

  void scan(std::string_view table, const std::vector<std::string>& columns,
            const std::function<void(const SqlRowView&)>& row) override {
    // COPY streams the table while the rows are parsed, where a query's
    // result (or a cursor's parts) would arrive whole, one after the other.
    CopyRow view;
    try {
      // The order of columns sets the indexes the callback uses: index 0 is columns[0]. The stream
      // occupies the transaction until it ends, so the callback cannot run other statements on it.
      pqxx::stream_from stream(work_, std::string(table), columns);
      std::string line;
      while (stream.get_raw_line(line)) {
        view.parse(line, columns.size());
        row(view);
      }
      stream.complete();
    } catch (const pqxx::sql_error& e) {
      throw DatabaseError(e.what(), false);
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
  // Turns each parameter into text, the first one for $1, and translates SQL errors. A broken
  // connection is not an sql_error in libpqxx, so it passes through to transact, which must see it
  // to drop the connection.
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
      // unique_violation derives from sql_error, so it has to be caught first or the flag would be
      // lost.
      throw DatabaseError(e.what(), true);
    } catch (const pqxx::sql_error& e) {
      throw DatabaseError(e.what(), false);
    }
    return result;
  }

  pqxx::work& work_;
};

}  // namespace

// Keeps the libpqxx type out of the header. The destructor is defined in this file because
// unique_ptr needs the complete type to delete it.
struct PostgresDatabase::Connection {
  explicit Connection(const std::string& address) : c(address) {}
  pqxx::connection c;
};

// Connects at once, so a wrong address fails here and not in the first transaction. The address is
// kept for reconnecting.
PostgresDatabase::PostgresDatabase(const std::string& address) : address_(address) {
  try {
    connection_ = std::make_unique<Connection>(address);
  } catch (const std::exception& e) {
    // NOTE: libpqxx's message names host and port, never the password.
    throw DatabaseError(std::string("cannot connect to PostgreSQL: ") + e.what(), false);
  }
}

PostgresDatabase::~PostgresDatabase() = default;

// The writes flag changes nothing here: both kinds run in an ordinary read-write transaction.
void PostgresDatabase::transact(bool /*writes*/, const std::function<void(Transaction&)>& body) {
  try {
    if (!connection_ || !connection_->c.is_open()) {
      connection_ = std::make_unique<Connection>(address_);
    }
    // Declared inside the try block, so the work is destroyed, and rolled back if not committed,
    // before a handler below resets the connection it refers to.
    pqxx::work work(connection_->c);
    PgTx tx(work);
    body(tx);
    work.commit();
  } catch (const pqxx::broken_connection& e) {
    // The next transaction opens a new connection.
    connection_.reset();
    throw DatabaseError(std::string("PostgreSQL connection lost: ") + e.what(), false);
  } catch (const pqxx::unique_violation& e) {
    // A deferred constraint is checked at commit, so a unique violation can also appear outside
    // run.
    throw DatabaseError(e.what(), true);
  } catch (const pqxx::sql_error& e) {
    throw DatabaseError(e.what(), false);
  }
}

}  // namespace kv::backend
