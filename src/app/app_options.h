#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::app {

// Everything the command line of korvane can say.
struct AppOptions {
  bool headless = false;
  std::optional<long> frames;        // stop after this many frames
  std::optional<float> fixed_dt;     // seconds per frame; headless default 1/60
  std::optional<std::uint64_t> seed;
  std::string data_dir;              // empty: the user's data directory
  std::string settings_file;         // empty: built-in defaults
  std::string backend_url;           // overrides the settings' backend address
  std::string rooms_address;         // overrides the settings' room service address
  std::string rooms_faults;          // a bad network under the room service link, for testing
  std::string screenshot;            // PNG written at the last frame
  bool dump_store = false;
  bool sandbox = false;
  std::string boss_preview;          // "N", "daily:N" or "random:LEVEL"
  std::string autoplay;              // the mode a bot plays; empty: none
  int players = 1;                   // for --autoplay
  std::string difficulty = "normal"; // for --autoplay
  std::string autoplay_skill = "expert"; // for --autoplay: expert or novice
  int autoplay_ship = 0;                 // for --autoplay: a ship id to fly; 0: ship 1, or random with --seed
  int autoplay_weapon = 0;               // for --autoplay: a weapon id to fire; 0 likewise
  std::string online_mode = "bossfight";  // for --autoplay online-host and online-join
  std::string creation;               // for --autoplay editor: the ship the bot draws
  std::string summary;               // the run's JSON summary: a file, or "-" for stdout
};

struct ParseResult {
  AppOptions options;
  int exit_code = -1;   // >= 0: exit at once with this status
  std::string message;  // printed before exiting (help on stdout, errors on stderr)
};

ParseResult parse_command_line(const std::vector<std::string>& args);

}  // namespace kv::app
