#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// "debug", "info", "warn", "error".
std::string_view log_level_name(LogLevel level);

// Receives every line that passes the level filter, without a trailing
// newline. The default sink writes "info: <text>" and a newline to stderr.
// NOTE: a sink must not log itself; it runs under the logger's lock.
using LogSink = std::function<void(LogLevel, std::string_view text)>;

// Replaces the sink; an empty function restores the stderr sink. Returns the
// previous sink so a test can put it back.
LogSink set_log_sink(LogSink sink);
// Lines below this level are dropped (default Info).
void set_log_level(LogLevel minimum);
LogLevel log_level();

// Hands one finished line to the sink. Safe to call from any thread: the
// servers log from their worker threads.
void log_write(LogLevel level, std::string_view text);

namespace detail {

template <class T>
void log_append(std::ostringstream& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out << (value ? "true" : "false");
  } else {
    out << value;
  }
}

// Copies fmt to out, replacing each "{}" by the next argument; "{{" and "}}"
// stand for literal braces. Surplus arguments are appended after a space and
// missing ones leave their "{}" in place, so a mismatch shows in the line
// instead of failing.
inline void log_format_rest(std::ostringstream& out, std::string_view fmt) {
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if ((fmt[i] == '{' || fmt[i] == '}') && i + 1 < fmt.size() && fmt[i + 1] == fmt[i]) ++i;
    out << fmt[i];
  }
}

template <class First, class... Rest>
void log_format_rest(std::ostringstream& out, std::string_view fmt, const First& first,
                     const Rest&... rest) {
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    if ((c == '{' || c == '}') && i + 1 < fmt.size() && fmt[i + 1] == c) {
      out << c;
      ++i;
    } else if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '}') {
      log_append(out, first);
      log_format_rest(out, fmt.substr(i + 2), rest...);
      return;
    } else {
      out << c;
    }
  }
  out << ' ';
  log_append(out, first);
  ((out << ' ', log_append(out, rest)), ...);
}

}  // namespace detail

// Formats like std::format with plain "{}" placeholders (no format specs);
// arguments are streamed with operator<<.
template <class... Args>
std::string log_format(std::string_view fmt, const Args&... args) {
  std::ostringstream out;
  detail::log_format_rest(out, fmt, args...);
  return std::move(out).str();
}

template <class... Args>
void log_at(LogLevel level, std::string_view fmt, const Args&... args) {
  if (level < log_level()) return;
  log_write(level, log_format(fmt, args...));
}

template <class... Args>
void log_debug(std::string_view fmt, const Args&... args) {
  log_at(LogLevel::Debug, fmt, args...);
}
template <class... Args>
void log_info(std::string_view fmt, const Args&... args) {
  log_at(LogLevel::Info, fmt, args...);
}
template <class... Args>
void log_warn(std::string_view fmt, const Args&... args) {
  log_at(LogLevel::Warn, fmt, args...);
}
template <class... Args>
void log_error(std::string_view fmt, const Args&... args) {
  log_at(LogLevel::Error, fmt, args...);
}

}  // namespace kv
