#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// The path in double quotes, as messages name files.
std::string quoted_path(const std::filesystem::path& file);

// The name of a private temporary file beside `file`: its name, the marker
// and our process id ("device_id.tmp-4711").
std::filesystem::path temporary_beside(const std::filesystem::path& file, std::string_view marker);

// Removes the files in dir whose names begin with `prefix` followed by the
// id of a process that no longer runs (and anything after it, such as
// SQLite's "-journal"): temporaries of a start that was killed before it
// could tidy up. A running process's files are left alone. Returns how many
// were removed.
int remove_stale_temporaries(const std::filesystem::path& dir, std::string_view prefix);

}  // namespace kv
