#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A moment broken down on the calendar.
struct DateTime {
  int year = 1970;
  int month = 1;        // 1..12
  int day = 1;          // day of the month, 1..31
  int hour = 0;         // 0..23
  int minute = 0;       // 0..59
  int second = 0;       // 0..60 (a leap second)
  int day_of_week = 4;  // 0 = Sunday .. 6 = Saturday
  int day_of_year = 1;  // 1..366

  bool operator==(const DateTime&) const = default;
};

struct DeviceIdResult {
  std::string id;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// The installation's identifier: 32 lowercase hexadecimal digits (128 random
// bits), kept in the file "device_id" of the data directory. The first call
// creates the file; every later one reads it back. A damaged file is
// reported, never replaced.
DeviceIdResult load_device_id(const std::filesystem::path& data_dir);

// The device facilities the game reaches: its identifier, vibration, opening
// addresses in the browser or mail program, the date and clock, and quitting.
// Main thread only.
class Device {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // Starts the program that shows an address; true when it was started.
  using Launcher = std::function<bool(const std::string& url)>;

  static constexpr std::string_view kIdFileName = "device_id";

  explicit Device(std::string id = {});

  const std::string& id() const { return id_; }

  // The front end's vibration; without one, vibrate() does nothing.
  void set_vibrate_handler(std::function<void(int milliseconds)> handler);
  void vibrate(int milliseconds);

  // True for http://host..., https://host... and mailto:... addresses
  // without spaces or control characters.
  static bool is_openable(std::string_view url);
  // Opens the address with the launcher (xdg-open by default). Any other
  // kind of address is refused with a log line; returns whether a program
  // was started.
  bool open_url(std::string_view url);
  void set_launcher(Launcher launcher);
  // Runs xdg-open with the address as its one argument (fork and exec, no
  // shell), detached, so it neither blocks the frame nor ends with the game.
  static bool launch_xdg_open(const std::string& url);

  // Replaces the clock (tests); an empty function restores the system clock.
  void set_clock(Clock clock);
  std::chrono::system_clock::time_point now() const;
  // Now on the local calendar (the TZ of the process) and in UTC.
  DateTime local_now() const { return local_time(now()); }
  DateTime utc_now() const { return utc_time(now()); }
  static DateTime local_time(std::chrono::system_clock::time_point when);
  static DateTime utc_time(std::chrono::system_clock::time_point when);

  // Quitting: the frame loop ends once the flag is set, then runs the
  // handlers (each once, in the order added).
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  void add_quit_handler(std::function<void()> handler);
  void run_quit_handlers();

 private:
  std::string id_;
  std::function<void(int)> vibrate_;
  Launcher launcher_;
  Clock clock_;
  std::vector<std::function<void()>> quit_handlers_;
  bool quit_requested_ = false;
};

}  // namespace kv
