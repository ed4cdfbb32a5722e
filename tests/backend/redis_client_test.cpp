// The Redis client against the throw-away Redis of the CTest fixture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_database.h"

namespace {

using kv::redis::Pool;
using kv::redis::RedisError;

// Callers that share round trips each get their own answer, in their own
// order, and an error reply fails only the command that earned it.
TEST(RedisPool, BatchedCallersGetTheirOwnAnswersAndErrors) {
  auto base = kv::backend::test::test_redis();
  ASSERT_TRUE(base);
  Pool pool(base->address(), 4);
  pool.set_batching(1);
  const std::string prefix = kv::backend::test::unique_redis_prefix();
  constexpr int callers = 16, rounds = 200;
  std::atomic<int> wrong{0}, errors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < callers; ++t) {
    threads.emplace_back([&, t] {
      const std::string counter = prefix + "n" + std::to_string(t);
      for (int i = 1; i <= rounds; ++i) {
        if (pool.run({"INCR", counter}).integer != i) ++wrong;
        if (i % 50 == 0) {
          try {
            pool.run({"HGET", counter, "field"});  // a string, not a hash
          } catch (const RedisError& e) {
            if (std::string_view(e.what()).find("WRONGTYPE") != std::string_view::npos) ++errors;
          }
        }
        if (i % 20 == 0 && pool.eval("return tonumber(ARGV[1]) + 1", {}, {std::to_string(i)}).integer != i + 1) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(errors, callers * rounds / 50);
}

TEST(RedisPool, BatchedCallersOfAnUnreachableRedisGetAnError) {
  Pool pool({"127.0.0.1", 1}, 2);
  pool.set_batching(1);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      try {
        pool.run({"PING"});
      } catch (const RedisError&) {
        ++failed;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed, 8);
}

}  // namespace
