#pragma once
// Gives each test a database of its own: a fresh SQLite file, or a fresh
// schema in the throw-away PostgreSQL cluster that the CTest fixture
// (pg_cluster.sh) started on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database.h"
#include "redis_client.h"

namespace kv::backend::test {

inline bool postgres_wanted() {
#ifdef KORVANE_TEST_POSTGRES
  return true;
#else
  return false;
#endif
}

inline bool redis_wanted() {
#ifdef KORVANE_TEST_REDIS
  return true;
#else
  return false;
#endif
}

// The throw-away Redis that the CTest fixture (redis_server.sh) started on
// loopback; none when the executable runs without shared boards.
inline std::shared_ptr<redis::Pool> test_redis() {
  if (!redis_wanted()) return nullptr;
  std::string url;
#ifdef KORVANE_TEST_REDIS_URL_FILE
  std::ifstream in(KORVANE_TEST_REDIS_URL_FILE);
  std::getline(in, url);
#endif
  const auto address = redis::parse_address(url);
  if (!address) {
    ADD_FAILURE() << "no Redis: the CTest fixture backend_redis (tests/backend/redis_server.sh) did not start one";
    return nullptr;
  }
  return std::make_shared<redis::Pool>(*address, 16);
}

// Keys of their own for each test, so parallel tests share one Redis.
inline std::string unique_redis_prefix() {
  static std::atomic<int> counter{0};
  return "kvtest:" + std::to_string(::getpid()) + ":" + std::to_string(counter++) + ":";
}

class TestDatabase {
 public:
  TestDatabase() {
    static std::atomic<int> counter{0};
    const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (!postgres_wanted()) {
      dir_ = std::filesystem::temp_directory_path() / ("korvane_backend_test_" + unique);
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      address_ = "sqlite:" + (dir_ / "backend.sqlite").string();
      return;
    }
    const char* file = std::getenv("KORVANE_TEST_PG_URL_FILE");
    std::string base;
    if (file) {
      std::ifstream in(file);
      std::getline(in, base);
    }
    if (base.empty()) {
      ADD_FAILURE() << "no PostgreSQL cluster: the CTest fixture backend_pg (tests/backend/pg_cluster.sh) did not "
                       "start one. Run these tests through ctest with the postgresql package installed; see the "
                       "output of the test backend_pg_start.";
      return;
    }
    // A schema per test keeps parallel tests apart inside one database.
    const std::string schema = "kvtest_" + unique;
    open_database(base)->transact(true, [&](Transaction& tx) { tx.exec("CREATE SCHEMA " + schema); });
    address_ = base + "?options=-csearch_path%3D" + schema;
  }

  ~TestDatabase() {
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  const std::string& address() const { return address_; }

 private:
  std::filesystem::path dir_;
  std::string address_;
};

}  // namespace kv::backend::test
