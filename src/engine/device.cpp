#include "engine/device.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "engine/log.h"
#include "engine/file_names.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

constexpr std::size_t kIdDigits = 32;
constexpr std::string_view kTemporaryMarker = ".tmp-";


// Accepts exactly what random_id() produces; uppercase digits are refused, so an identifier has a
// single spelling.
bool valid_id(std::string_view id) {
  if (id.size() != kIdDigits) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string random_id() {
  unsigned char bytes[kIdDigits / 2];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom() may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from the bytes already filled.
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      break;
    }
  }
  if (filled < sizeof bytes) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : bytes) {
    // High half first: the byte 0x3f becomes "3f", and 16 bytes give 32 digits.
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

// Missing is kept for a file that does not exist, the one case in which load_device_id() may
// create it. A file that exists but cannot be opened is Failed, so it is not mistaken for a first
// start.
enum class ReadOutcome { Missing, Ok, Failed };

ReadOutcome read_id(const fs::path& file, DeviceIdResult& result) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    result.error = "cannot read the device identifier file " + quoted_path(file) + ": " +
                   std::strerror(errno);
    return ReadOutcome::Failed;
  }
  char buffer[128];
  std::size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
    if (n > 0) {
      size += static_cast<std::size_t>(n);
      if (size == sizeof buffer) break;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  std::string_view text(buffer, size);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  if (!valid_id(text)) {
    result.error = "the device identifier file " + quoted_path(file) +
                   " is damaged (expected 32 hexadecimal digits); it was left untouched "
                   "(delete it to create a new identifier)";
    return ReadOutcome::Failed;
  }
  result.id = std::string(text);
  return ReadOutcome::Ok;
}

// Writes the identifier to a private temporary file and links it into
// place, so the file appears whole or not at all and an identifier that
// another process wrote first is never replaced.
bool write_id(const fs::path& file, const std::string& id, std::string& error) {
  const fs::path temporary = temporary_beside(file, kTemporaryMarker);
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create the device identifier file " + quoted_path(file) + ": " +
            std::strerror(errno);
    return false;
  }
  const std::string line = id + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                       ::fsync(fd) == 0;
  const int write_errno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    error = "cannot write the device identifier file " + quoted_path(file) + ": " +
            std::strerror(write_errno);
    return false;
  }
  const int linked = ::link(temporary.c_str(), file.c_str());
  const int link_errno = errno;
  ::unlink(temporary.c_str());
  if (linked != 0 && link_errno != EEXIST) {
    error = "cannot create the device identifier file " + quoted_path(file) + ": " +
            std::strerror(link_errno);
    return false;
  }
  return true;
}

// Prepares an address for the log: control characters become '?', so "a\nb" is logged as "a?b" on
// one line, and text past 200 bytes is cut and marked with "...".
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
  }
  if (text.size() > 200) out += "...";
  return out;
}

std::string find_in_path(const char* program) {
  const char* path = std::getenv("PATH");
  // An unset and an empty PATH both fall back to this list.
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // NOTE: an empty entry would mean the current directory.
    std::string candidate = std::string(dir) + "/" + program;
    struct stat info {};
    // A directory can carry the execute bit as well, hence the test for a regular file.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// The C library counts years from 1900 and months and days of the year from 0: tm_year 124, tm_mon
// 0, tm_yday 0 becomes 2024, month 1, day 1 of the year.
DateTime from_tm(const std::tm& tm) {
  DateTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.day_of_week = tm.tm_wday;
  out.day_of_year = tm.tm_yday + 1;
  return out;
}

// Flooring matters before 1970: half a second before the epoch gives -1, where a plain cast would
// give 0.
std::time_t to_time_t(std::chrono::system_clock::time_point when) {
  // Floor, so a moment just before a second boundary stays in its second.
  return static_cast<std::time_t>(
      std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count());
}

}  // namespace

DeviceIdResult load_device_id(const fs::path& data_dir) {
  const fs::path file = data_dir / Device::kIdFileName;
  // A start killed between writing its temporary and linking it leaves it.
  remove_stale_temporaries(data_dir, std::string(Device::kIdFileName) + std::string(kTemporaryMarker));
  DeviceIdResult result;
  switch (read_id(file, result)) {
    case ReadOutcome::Ok: return result;
    case ReadOutcome::Failed: return result;
    case ReadOutcome::Missing: break;
  }
  if (!write_id(file, random_id(), result.error)) return result;
  // Read back: when two starts race, both end with the identifier that won.
  if (read_id(file, result) == ReadOutcome::Missing) {
    result.error = "the device identifier file " + quoted_path(file) + " vanished while it was created";
  }
  return result;
}

Device::Device(std::string id) : id_(std::move(id)) {}

void Device::set_vibrate_handler(std::function<void(int)> handler) { vibrate_ = std::move(handler); }

void Device::vibrate(int milliseconds) {
  if (vibrate_ && milliseconds > 0) vibrate_(milliseconds);
}

bool Device::is_openable(std::string_view url) {
  if (url.empty() || url.size() > 8192) return false;
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    return rest.starts_with("//") && rest.size() > 2 && rest[2] != '/';
  }
  return scheme == "mailto" && !rest.empty();
}

bool Device::open_url(std::string_view url) {
  if (!is_openable(url)) {
    log_warn("refused to open \"{}\": only http, https and mailto addresses are opened",
             printable(url));
    return false;
  }
  // An owned string, because the launcher takes one and the argument list for exec needs a
  // terminated text.
  const std::string address(url);
  return launcher_ ? launcher_(address) : launch_xdg_open(address);
}

void Device::set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }

bool Device::launch_xdg_open(const std::string& url) {
  const std::string program = find_in_path("xdg-open");
  if (program.empty()) {
    log_error("cannot open \"{}\": xdg-open was not found", printable(url));
    return false;
  }
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) {
    log_error("cannot open \"{}\": fork failed: {}", printable(url), std::strerror(errno));
    return false;
  }
  if (child == 0) {
    // The intermediate child exits at once so the grandchild is adopted by
    // init and no zombie is left for the game to reap.
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::close_range(3, ~0U, 0);
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  // Waits only for the intermediate child, which exits at once, so the frame is not held up while
  // the browser runs. A signal can interrupt the wait, which is then repeated. Exit status 0 means
  // that the second fork succeeded.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    log_error("cannot open \"{}\": could not start xdg-open", printable(url));
    return false;
  }
  return true;
}

void Device::set_clock(Clock clock) { clock_ = std::move(clock); }

std::chrono::system_clock::time_point Device::now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

DateTime Device::local_time(std::chrono::system_clock::time_point when) {
  const std::time_t t = to_time_t(when);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return from_tm(tm);
}

DateTime Device::utc_time(std::chrono::system_clock::time_point when) {
  const std::time_t t = to_time_t(when);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return from_tm(tm);
}

void Device::add_quit_handler(std::function<void()> handler) {
  quit_handlers_.push_back(std::move(handler));
}

void Device::run_quit_handlers() {
  // The list is moved out first, so a handler may add another without disturbing this loop; the
  // addition waits for the next call. A second call does not repeat handlers that have run.
  auto handlers = std::move(quit_handlers_);
  quit_handlers_.clear();
  for (auto& handler : handlers) handler();
}

}  // namespace kv
