/*
 * Exercises kv::Device and kv::load_device_id with real files, a real PATH and the process
 * environment. The id tests give each case a fresh directory and compare what is returned with the
 * bytes on disk. The address tests replace either the launcher hook or the xdg-open found through
 * PATH, and gather log lines through a temporary sink. Sink, PATH and TZ belong to the whole
 * process, so a test that changes one saves the old value first and puts it back afterwards.
 */
#include "engine/device.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/log.h"
#include "temp_dir.h"

namespace {

using kv::Device;
using namespace std::chrono_literals;

TEST(DeviceId, CreatedOnceAndTheSameOnEveryLaterStart) {
  TempDir dir;
  const auto first = kv::load_device_id(dir.path());
  ASSERT_TRUE(first) << first.error;
  EXPECT_EQ(first.id.size(), 32u);
  EXPECT_EQ(first.id.find_first_not_of("0123456789abcdef"), std::string::npos) << first.id;
  // The file is the 32 digits and one newline, 33 bytes, with nothing else around them.
  EXPECT_EQ(read_file(dir / "device_id"), first.id + "\n");

  const auto second = kv::load_device_id(dir.path());
  ASSERT_TRUE(second) << second.error;
  EXPECT_EQ(second.id, first.id);

  TempDir other;
  const auto elsewhere = kv::load_device_id(other.path());
  ASSERT_TRUE(elsewhere) << elsewhere.error;
  EXPECT_NE(elsewhere.id, first.id) << "each installation draws its own";

  // Counting the entries catches a leftover under whatever name; the one that may exist is
  // device_id itself.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

// The id of a process that has ended: a child that exits at once, reaped.
pid_t ended_process_id() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output the child inherited from the test runner,
  // which would otherwise run or print twice.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child stays a zombie and its id still counts as existing.
  // Reaping it is what makes the id a dead one.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(DeviceId, TemporariesOfAKilledStartAreRemovedAndALiveOnesKept) {
  TempDir dir;
  const auto dead = dir / ("device_id.tmp-" + std::to_string(ended_process_id()));
  // The parent is a running process other than this one, so its id stands for a second start that
  // is still at work.
  const auto live = dir / ("device_id.tmp-" + std::to_string(::getppid()));
  // With no number after the dash there is no process to ask about, so the file has to stay.
  const auto unrelated = dir / "device_id.tmp-notapid";
  for (const auto& file : {dead, live, unrelated}) write_file(file, "0123");

  for (int start = 0; start < 2; ++start) {  // creating the id, then reading it back
    SCOPED_TRACE(start);
    ASSERT_TRUE(kv::load_device_id(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live)) << "another start may be writing it now";
    EXPECT_TRUE(std::filesystem::exists(unrelated));
    // Puts the dead temporary back, so that the second pass, which finds device_id already there,
    // has something to remove as well.
    write_file(dead, "0123");
  }
}

TEST(DeviceId, ADamagedFileIsReportedAndKept) {
  TempDir dir;
  // Each text misses the required form differently: no bytes, too short with wrong letters, 32
  // digits in upper case, and 34 digits instead of 32.
  for (const char* content : {"", "xyz\n", "0123456789ABCDEF0123456789ABCDEF\n",
                              "0123456789abcdef0123456789abcdef00\n"}) {
    SCOPED_TRACE(content);
    write_file(dir / "device_id", content);
    const auto result = kv::load_device_id(dir.path());
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find((dir / "device_id").string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("damaged"), std::string::npos) << result.error;
    // The content must still be there afterwards: a damaged id is not quietly replaced by a new
    // one.
    EXPECT_EQ(read_file(dir / "device_id"), content);
  }
}

TEST(DeviceUrl, OnlyWebAndMailAddressesReachTheLauncher) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The refused ones include local paths, a text that a program would take for an option, "https:"
  // without its slashes, an empty host, and blanks or newlines inside an otherwise good address.
  // The scheme may be in capitals.
  const Case cases[] = {
      {"https://korvane.example/privacy", true},
      {"http://127.0.0.1:8080/", true},
      {"HTTPS://Korvane.example/Store?id=1&x=%20", true},
      {"mailto:contact@korvane.example?subject=Korvane&body=", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://korvane.example/", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https:korvane.example", false},
      {"https:///etc/passwd", false},
      {"https://", false},
      {"mailto:", false},
      {"https://korvane.example/a b", false},
      {"https://korvane.example/\n--new-window", false},
      {"", false},
  };
  Device device("id");
  std::vector<std::string> launched;
  // The launcher reports success each time, so the result of open_url depends on the address
  // alone.
  device.set_launcher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  std::vector<std::string> lines;
  auto previous = kv::set_log_sink([&](kv::LogLevel, std::string_view line) {
    lines.emplace_back(line);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Both lists keep growing over the loop, so each case compares against the sizes from just
    // before its call.
    const std::size_t launches = launched.size();
    const std::size_t logged = lines.size();
    EXPECT_EQ(device.open_url(c.url), c.opened);
    if (c.opened) {
      ASSERT_EQ(launched.size(), launches + 1);
      EXPECT_EQ(launched.back(), c.url);
      EXPECT_EQ(lines.size(), logged);
    } else {
      EXPECT_EQ(launched.size(), launches);
      ASSERT_EQ(lines.size(), logged + 1) << "a refusal is logged";
      EXPECT_NE(lines.back().find("refused to open"), std::string::npos) << lines.back();
      EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "one line, even for a newline";
    }
  }
  // The sink refers to the local list of lines and must be taken out before that list goes away.
  kv::set_log_sink(std::move(previous));
}

TEST(DeviceUrl, XdgOpenReceivesTheAddressAsItsOnlyArgumentWithoutAShell) {
  TempDir dir;
  const auto record = dir / "argv.txt";
  const auto script = dir / "xdg-open";
  // The script records its argument count and first argument under a ".part" name and then renames
  // it. The record therefore appears complete, and the polling below cannot read half of it.
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.string() +
                         ".part\"\nmv \"" + record.string() + ".part\" \"" + record.string() +
                         "\"\n");
  ::chmod(script.c_str(), 0755);
  const char* old_path = std::getenv("PATH");
  // Copied because the pointer from getenv may no longer be good once setenv has run.
  const std::string saved = old_path ? old_path : "";
  ::setenv("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str(), 1);

  // A shell would run the touch and id commands and act on the semicolon, pipe and redirect.
  // ${IFS} takes the place of a space, which open_url refuses.
  const std::string url = "https://korvane.example/?a=1&b=$(touch${IFS}" + (dir / "pwned").string() +
                          ");x=`id`|y>z";
  Device device;
  const bool started = device.open_url(url);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);

  // The launched program runs detached; give a loaded machine ample time.
  for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i) {
    // At most 200 waits of 50 ms, 10 seconds in all, ending as soon as the record exists.
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(std::filesystem::exists(record));
  EXPECT_EQ(read_file(record), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// PATH is narrowed to one empty directory, so no xdg-open is found even where one is installed.
TEST(DeviceUrl, AMissingXdgOpenIsReportedNotFatal) {
  TempDir dir;
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  std::vector<std::string> lines;
  auto previous = kv::set_log_sink([&](kv::LogLevel, std::string_view line) {
    lines.emplace_back(line);
  });
  const bool started = Device().open_url("https://korvane.example/");
  kv::set_log_sink(std::move(previous));
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(started);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("xdg-open was not found"), std::string::npos) << lines[0];
}

TEST(DeviceClock, InjectedNowOnTheLocalAndUtcCalendars) {
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "<+09>-9", 1);
  ::tzset();

  Device device;
  // 2026-12-23 03:24:33.900 UTC, a Wednesday.
  const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + 3h + 24min +
                    33s + 900ms;
  device.set_clock([&] { return when; });
  EXPECT_EQ(device.now(), when);
  // The last two numbers are the weekday, with Wednesday as 3, and the day of the year counted
  // from 1: 365 - 8 = 357.
  EXPECT_EQ(device.utc_now(), (kv::DateTime{2026, 12, 23, 3, 24, 33, 3, 357}));
  // TZ "<+09>-9" means nine hours ahead of UTC, as POSIX writes the sign the other way round; 3 +
  // 9 gives hour 12.
  EXPECT_EQ(device.local_now(), (kv::DateTime{2026, 12, 23, 12, 24, 33, 3, 357}));

  // Across midnight and the year's end, local and UTC dates differ.
  const auto new_year = std::chrono::sys_days{std::chrono::year{2026} / 12 / 31} + 20h;
  device.set_clock([&] { return new_year; });
  EXPECT_EQ(device.utc_now(), (kv::DateTime{2026, 12, 31, 20, 0, 0, 4, 365}));
  // 20:00 plus nine hours is 05:00 on Friday, 1 January 2027, so year, weekday and day of the year
  // all move on.
  EXPECT_EQ(device.local_now(), (kv::DateTime{2027, 1, 1, 5, 0, 0, 5, 1}));
  // Just before the epoch's second boundary, the second is not rounded up.
  EXPECT_EQ(Device::utc_time(std::chrono::system_clock::time_point{} - 1ms).second, 59);

  // An empty clock function brings the system clock back.
  device.set_clock(nullptr);
  const auto real = device.now();
  EXPECT_LT(std::chrono::abs(real - std::chrono::system_clock::now()), 60s);

  // An unset TZ and an empty one mean different zones, so a variable that was absent is removed
  // again, not set to "".
  if (old_tz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(DeviceVibrationAndQuit, HooksRunOnlyWhenSet) {
  Device device;
  device.vibrate(50);  // no handler: nothing happens

  std::vector<int> pulses;
  device.set_vibrate_handler([&](int ms) { pulses.push_back(ms); });
  device.vibrate(50);
  device.vibrate(0);
  device.vibrate(-5);
  // Only the pulse of 50 made after the handler was set arrives; zero and negative lengths are
  // dropped before the hook.
  EXPECT_EQ(pulses, std::vector<int>{50});

  EXPECT_FALSE(device.quit_requested());
  std::vector<int> order;
  device.add_quit_handler([&] { order.push_back(1); });
  device.add_quit_handler([&] { order.push_back(2); });
  device.request_quit();
  EXPECT_TRUE(device.quit_requested());
  device.run_quit_handlers();
  device.run_quit_handlers();
  EXPECT_EQ(order, (std::vector<int>{1, 2})) << "each handler runs once";
}

}  // namespace
