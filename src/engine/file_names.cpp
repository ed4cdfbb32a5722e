/*
 * Names temporary files after the running process and clears out those a dead process left behind.
 * The name is the target's own name, a marker and our pid; the sweep reads that pid back from
 * names with a given prefix, so its prefix must end just where the digits begin.
 */
#include "engine/file_names.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace kv {

// NOTE: appended piece by piece; GCC 12 at -O3 reports a false -Wrestrict
// overlap for "\"" + text + "\"".
std::string quoted_path(const fs::path& file) {
  std::string out;
  out.reserve(file.native().size() + 2);
  out.push_back('"');
  out.append(file.native());
  out.push_back('"');
  return out;
}

fs::path temporary_beside(const fs::path& file, std::string_view marker) {
  std::string name = file.filename().string();
  name.append(marker);
  name.append(std::to_string(::getpid()));
  return file.parent_path() / name;
}

int remove_stale_temporaries(const fs::path& dir, std::string_view prefix) {
  int removed = 0;
  std::error_code ec;
  // An unreadable directory ends the loop through ec, so the result is just the count so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const char* digits = name.data() + prefix.size();
    long long pid = 0;
    const auto [rest, error] = std::from_chars(digits, name.data() + name.size(), pid);
    // kill() takes zero or a negative id as a process group, so such numbers must not reach it.
    if (error != std::errc{} || rest == digits || pid <= 0) continue;
    // With the prefix "a.tmp-", "a.tmp-4711-journal" goes on to the check, while "a.tmp-4711.bak"
    // is kept.
    if (*rest != '\0' && *rest != '-') continue;
    // NOTE: ESRCH alone means gone; EPERM is a live process of another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code remove_error;
    if (fs::remove(it->path(), remove_error)) {
      ++removed;
    } else if (remove_error) {
      log_warn("cannot remove the left-over file \"{}\": {}", it->path().string(), remove_error.message());
    }
  }
  return removed;
}

}  // namespace kv
