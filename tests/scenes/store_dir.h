#pragma once

// An empty folder for one test's store file, removed afterwards; a game
// opened over `file` twice sees a restart.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store.h"

struct StoreDir {
  std::filesystem::path dir;
  std::filesystem::path file;
  explicit StoreDir(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
        file(dir / kv::Store::kFileName) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~StoreDir() { std::filesystem::remove_all(dir); }
};
