// Opens arbitrary bytes as a store file. Whatever the bytes, reading them
// read-only never changes the file, and opening either refuses them without
// touching the file or yields a store that reads, writes, commits and closes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {

// One file per fuzzing process, removed after every input.
const std::filesystem::path& store_file() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("korvane-fuzz-" + std::to_string(::getpid()) + ".store");
  return file;
}

void remove_store_files() {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(store_file().string() + suffix, ec);
  }
}

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kv::set_log_sink([](kv::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;

  const std::filesystem::path& file = store_file();
  remove_store_files();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }

  {
    auto peek = kv::Store::open_read_only(file);
    if (read_all(file) != bytes) std::abort();
    if (peek) {
      std::ostringstream dump;
      kv::dump_store(*peek.store, dump);
    }
  }

  auto opened = kv::Store::open(file);
  if (!opened) {
    if (opened.error.empty()) std::abort();
    // A refused non-empty file must be exactly as it was.
    if (size > 0 && read_all(file) != bytes) std::abort();
    remove_store_files();
    return 0;
  }
  kv::Store& store = *opened.store;
  std::ostringstream dump;
  kv::dump_store(store, dump);
  for (const std::string& key : store.keys()) {
    store.add_int(key);
    break;
  }
  store.set_string("fuzz", "value");
  store.remove("tickets");
  store.end_frame();
  store.flush();
  opened.store.reset();
  remove_store_files();
  return 0;
}
