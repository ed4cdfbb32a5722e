#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

namespace kv {

enum class StoreType : std::uint8_t { Int = 0, Float = 1, String = 2 };

// "int", "float", "string".
std::string_view store_type_name(StoreType type);

class Store;

// The outcome of opening a store file: a store, or a message that names the
// file and says what is wrong with it.
struct StoreOpenResult {
  std::unique_ptr<Store> store;
  std::string error;
  explicit operator bool() const { return store != nullptr; }
};

// The persistent key-value store: one flat namespace of case-sensitive text
// keys, each holding exactly one 32-bit integer, float or text.
//
// Reads and writes go to an in-memory table, so a write is visible to the
// next read at once. The changes of a frame reach the file in one
// transaction, at end_frame() or at flush(); once either has returned, a
// kill -9 of the process loses none of them.
//
// The file is SQLite (WAL) marked with our application_id and schema version
// in user_version. A file that is not ours or that is damaged is never
// written to: open() reports it and the caller decides what to do.
//
// Reading a key with a type other than the one it holds yields the default,
// as for a missing key. Main thread only.
class Store {
 public:
  static constexpr std::int32_t kApplicationId = 0x4b565354;  // "KVST"
  static constexpr int kSchemaVersion = 1;
  static constexpr std::string_view kFileName = "korvane.store";

  // Opens the store file, creating it when it does not exist (or is empty).
  // A new store is built whole under a temporary name and then moved into
  // place. A write that a crash cut short (a hot journal) is rolled back
  // first, as SQLite's recovery intends.
  static StoreOpenResult open(const std::filesystem::path& file);
  // Reads a store file without creating, locking or changing it (the same
  // checks as open()), except for rolling back a cut-short write as open()
  // does; the result keeps its writes in memory. For tools such as
  // --dump-store, which may run beside the game.
  static StoreOpenResult open_read_only(const std::filesystem::path& file);
  // A store without a file, for tests and tools.
  static std::unique_ptr<Store> in_memory();

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  // Commits what is still pending, then closes the file.
  ~Store();

  bool exists(std::string_view key) const;
  std::optional<StoreType> type_of(std::string_view key) const;

  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  // Writing a key that holds another type replaces it with the new type.
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  // The counter step: reads the integer (0 when missing or of another type),
  // adds delta, saturating at the 32-bit limits, stores and returns it.
  std::int32_t add_int(std::string_view key, std::int32_t delta = 1);
  // Deletes the key; nothing when it does not exist.
  void remove(std::string_view key);

  // Every key that exists, sorted bytewise.
  std::vector<std::string> keys() const;
  std::size_t size() const { return live_count_; }

  // Called once at the end of each frame: commits the keys changed since the
  // last commit in one transaction; nothing at all when none changed. On a
  // failure (disk full, file locked) the changes stay pending and the next
  // frame tries again; returns false and logs the first failure of a run.
  bool end_frame();
  // Commits like end_frame() and then writes the log back into the main file,
  // so the data survives a power cut as well as a crash.
  bool flush();

  // Keys changed and not yet committed.
  std::size_t pending() const { return dirty_.size(); }
  // Transactions committed since opening.
  std::uint64_t commit_count() const { return commit_count_; }
  // The store file; empty for a store made by in_memory().
  const std::filesystem::path& path() const { return path_; }
  bool persistent() const { return db_ != nullptr; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Entry {
    Value value;
    bool live = true;    // false: deleted, the row's removal is pending
    bool dirty = false;  // listed in dirty_
  };
  using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
  struct Db;

  Store();
  // Fills the table from an open store file; an error message if a row is
  // not one that we write.
  std::string load_rows(sqlite3* db);
  const Entry* find_live(std::string_view key) const;
  // The entry for a write at it (the lookup of key): existing, revived if
  // deleted, or new.
  Entry& entry_for_write(Map::iterator it, std::string_view key);
  void mark_dirty(Map::value_type& node);
  bool commit(bool checkpoint);

  Map entries_;
  // NOTE: unordered_map nodes never move, so the pointers stay valid until
  // the commit that erases deleted entries clears this list.
  std::vector<Map::value_type*> dirty_;
  std::size_t live_count_ = 0;
  std::uint64_t commit_count_ = 0;
  bool failing_ = false;
  std::filesystem::path path_;
  std::unique_ptr<Db> db_;
};

// Writes one line per key, sorted by key: key TAB type TAB value, the type
// being "int", "float" or "string". Floats are printed in the shortest form
// that reads back to the same value. In keys and texts a backslash, tab,
// newline and carriage return are written as \\, \t, \n and \r so every key
// stays on one line.
void dump_store(const Store& store, std::ostream& out);
// One key of such a dump, without the line's end; nothing for a missing key.
void dump_store_entry(const Store& store, std::string_view key, std::ostream& out);

struct DataDirectoryResult {
  std::filesystem::path path;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// The user's data directory: the override when one is given (--data-dir),
// else $XDG_DATA_HOME/korvane, else ~/.local/share/korvane. Created (owner
// only) when missing.
DataDirectoryResult data_directory(const std::filesystem::path& override_dir = {});

}  // namespace kv
