/*
 * Checks placeholder formatting directly, then follows log calls through the level filter to a
 * replaceable sink. The sink and the level outlive a single test, so the first test puts both
 * back; the second depends on that, because it reads what the default sink prints to stderr.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
  kv::LogLevel level;
  std::string text;
};

TEST(Log, FormatsPlaceholdersAndReachesTheSinkAboveTheLevel) {
  EXPECT_EQ(kv::log_format("---- USER - Upload FAILED"), "---- USER - Upload FAILED");
  EXPECT_EQ(kv::log_format("{} + {} = {}", 1, 2.5, "x"), "1 + 2.5 = x");
  EXPECT_EQ(kv::log_format("{{}} {}", true), "{} true");
  EXPECT_EQ(kv::log_format("{} {}", 1), "1 {}") << "a missing argument leaves its placeholder";
  EXPECT_EQ(kv::log_format("a", 1, std::string("b")), "a 1 b") << "surplus arguments are kept";

  std::vector<Captured> lines;
  auto previous = kv::set_log_sink([&](kv::LogLevel level, std::string_view text) {
    lines.push_back({level, std::string(text)});
  });
  const kv::LogLevel old_level = kv::log_level();
  // Five calls are made and three lines arrive: the starting level drops debug but passes info and
  // warn, and after the switch to Error the second warn is dropped while error still passes.
  kv::log_debug("hidden {}", 1);
  kv::log_info("Joined Lobby");
  kv::log_warn("slow {}", 3);
  kv::set_log_level(kv::LogLevel::Error);
  kv::log_warn("dropped");
  kv::log_error("bad {}", "thing");
  kv::set_log_level(old_level);
  kv::set_log_sink(std::move(previous));

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, kv::LogLevel::Info);
  EXPECT_EQ(lines[0].text, "Joined Lobby");
  EXPECT_EQ(lines[1].level, kv::LogLevel::Warn);
  EXPECT_EQ(lines[1].text, "slow 3");
  EXPECT_EQ(lines[2].level, kv::LogLevel::Error);
  EXPECT_EQ(lines[2].text, "bad thing");
}

TEST(Log, TheDefaultSinkWritesOneLinePerCallToStderr) {
  ::testing::internal::CaptureStderr();
  kv::log_warn("line {}", 1);
  kv::log_error("line {}", 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warn: line 1\nerror: line 2\n");
}

}  // namespace
