/*
 * Keeps one process-wide minimum level and one sink, and passes a line at or above that level to
 * the sink, or to stderr when the sink is empty. The level is an atomic checked before the mutex
 * is taken, so a dropped line costs no lock. The mutex covers both swapping and calling the sink,
 * so set_log_sink() waits for a running call to return.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace kv {

namespace {

// Built on first use, so logging during static initialization finds it ready.
std::mutex& sink_mutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& sink_slot() {
  static LogSink sink;
  return sink;
}

std::atomic<int> minimum_level{static_cast<int>(LogLevel::Info)};

void write_stderr(LogLevel level, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 8);
  line.append(log_level_name(level));
  line.append(": ");
  line.append(text);
  line.push_back('\n');
  // NOTE: one fwrite per line keeps lines from different threads whole.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "log";
}

LogSink set_log_sink(LogSink sink) {
  std::lock_guard lock(sink_mutex());
  LogSink previous = std::move(sink_slot());
  sink_slot() = std::move(sink);
  return previous;
}

void set_log_level(LogLevel minimum) { minimum_level.store(static_cast<int>(minimum)); }

LogLevel log_level() { return static_cast<LogLevel>(minimum_level.load()); }

void log_write(LogLevel level, std::string_view text) {
  if (level < log_level()) return;
  std::lock_guard lock(sink_mutex());
  if (sink_slot()) {
    sink_slot()(level, text);
  } else {
    write_stderr(level, text);
  }
}

}  // namespace kv
