/*
 * Turns the argument list into filled options, or into an exit status with a message for the
 * caller to print. CLI11 matches the arguments and writes flags and plain texts straight into the
 * result, while numbers wait as text and are converted by strict readers once the parse is over.
 * Rules that span several options follow, and the checks of output folders come last. The first
 * problem found ends the work with status 2, so each step may rely on the ones before it.
 */
#include "app/app_options.h"

#include <tuple>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "net/fault_injector.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace kv::app {

namespace {

// As a constexpr, this shift does not compile where long has 32 bits.
constexpr long kMaxFrames = 1L << 40;
// The help text and the error message of --fixed-dt spell these two bounds out by hand, so they
// must change together.
constexpr double kMinFixedDt = 0.0001;
constexpr double kMaxFixedDt = 0.25;

// A whole decimal number, nothing before or after it; nullopt when the text
// is anything else or does not fit the type.
template <class T>
std::optional<T> whole_number(std::string_view text) {
  T value{};
  // The empty test comes first because front() needs a character to look at.
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "12x" reads 12 but leaves end at the x,
  // so it is refused. A number too large for T sets error instead of wrapping around.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number ("0.02", "1e-3"); nan, inf and hexadecimal floats
// are refused.
std::optional<double> finite_number(std::string_view text) {
  double value = 0;
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // "0x10" reads as 0 and stops at the x, and "1e999" sets a range error. from_chars does accept
  // the words nan and inf, so isfinite has to refuse them.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Empty when a file can be written at path: its folder exists and the path
// is not a folder itself. Checked before the run so that a long run does not
// end in a failed write.
std::string check_output_file(const std::string& flag, const std::string& path) {
  namespace fs = std::filesystem;
  // With an error_code, a path that cannot be examined gives false instead of throwing. Nothing
  // reads ec afterwards.
  std::error_code ec;
  const fs::path file(path);
  if (fs::is_directory(file, ec)) return flag + ": \"" + path + "\" is a folder, not a file";
  // A bare name such as "shot.png" has an empty parent path, which stands for the current folder.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder, ec)) return flag + ": the folder \"" + folder.string() + "\" does not exist";
  if (::access(folder.c_str(), W_OK) != 0) return flag + ": the folder \"" + folder.string() + "\" is not writable";
  return {};
}

}  // namespace

// args holds the arguments without the program name. On success exit_code keeps its initial -1,
// which tells main to go on.
ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult result;
  AppOptions& o = result.options;
  CLI::App cli{"Korvane: a two-player arcade boss shooter", "korvane"};
  // Has to precede the options, since each one copies these defaults when it is added.
  cli.option_defaults()->always_capture_default(false);

  // Numbers are taken as text and read by our own checks below, so that every
  // one is whole or finite and in range (the library's ranges let nan pass).
  std::string frames, fixed_dt, seed, players, autoplay_ship, autoplay_weapon;
  cli.add_flag("--headless", o.headless, "Run the frame loop without a window or audio device");
  // The returned handle is kept so that count() can later tell whether the option was given; if
  // not, the default in AppOptions stands.
  auto* frames_opt = cli.add_option("--frames", frames, "Stop after N frames (1.." + std::to_string(kMaxFrames) + ")");
  auto* dt_opt = cli.add_option("--fixed-dt", fixed_dt, "Seconds per frame, 0.0001..0.25 (headless default 1/60)");
  auto* seed_opt = cli.add_option("--seed", seed, "Seed of the world's random generator (0..18446744073709551615)");
  cli.add_option("--data-dir", o.data_dir, "Directory of the saved data (default: XDG data home)");
  cli.add_option("--settings", o.settings_file, "Settings file (JSON)")->check(CLI::ExistingFile);
  cli.add_option("--backend", o.backend_url, "Base address of the game's backend");
  cli.add_option("--rooms", o.rooms_address, "HOST:PORT of the room service");
  auto* faults_opt = cli.add_option(
      "--rooms-faults", o.rooms_faults,
      "Spoil what the room service sends, for testing: loss=0..1,reorder=0..1,delay=MS,jitter=MS,seed=N");
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  cli.add_flag("--dump-store", o.dump_store,
               "Print every stored key and exit; with --headless --frames N, play N frames first and print the whole key table");
  cli.add_flag("--sandbox", o.sandbox, "Open the arena with both ships, without a boss");
  cli.add_option("--boss-preview", o.boss_preview, "Watch a boss fire: N, daily:N or random:LEVEL");
  // Options that pass this handle to needs() are refused by the library when --autoplay is absent.
  auto* autoplay_opt = cli.add_option("--autoplay", o.autoplay, "Let a bot play a mode through the menus")
                           ->check(CLI::IsMember({"bossfight", "endless", "daily", "versus", "shop", "brickbreaker",
                                                  "online-host", "online-join", "editor"}));
  auto* players_opt = cli.add_option("--players", players, "Players of the bot's match: 1 or 2")->needs(autoplay_opt);
  cli.add_option("--difficulty", o.difficulty, "Difficulty of the bot's match: normal or hard")
      ->check(CLI::IsMember({"normal", "hard"}))
      ->needs(autoplay_opt);
  cli.add_option("--autoplay-skill", o.autoplay_skill, "How well the bot plays: expert or novice")
      ->check(CLI::IsMember({"expert", "novice"}))
      ->needs(autoplay_opt);
  auto* ship_opt = cli.add_option("--autoplay-ship", autoplay_ship, "Ship id the bot flies (1..1000), locked or not")
                      ->needs(autoplay_opt);
  auto* weapon_opt =
      cli.add_option("--autoplay-weapon", autoplay_weapon, "Weapon id the bot fires (1..1000), locked or not")
          ->needs(autoplay_opt);
  auto* online_opt = cli.add_option("--online-mode", o.online_mode, "Room the online bot creates or joins: bossfight or versus")
                         ->check(CLI::IsMember({"bossfight", "versus"}))
                         ->needs(autoplay_opt);
  cli.add_option("--creation", o.creation, "The ship the editor bot draws: a creation text (\"58,0|59,0|...\")")
      ->needs(autoplay_opt);
  cli.add_option("--summary", o.summary, "Write the run's JSON summary at exit: FILE, or - for stdout");

  // Returns a copy of result, options filled so far included. main prints the message as it is, so
  // the program's name is added here.
  auto fail = [&](const std::string& why) {
    result.exit_code = 2;
    result.message = "korvane: " + why;
    return result;
  };
  // CLI11 takes a vector of arguments from its back, so "--frames 10" must arrive as "10",
  // "--frames".
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.exit_code = 0;
    result.message = cli.help();
    return result;
  } catch (const CLI::ParseError& e) {
    // Library messages can span lines; only the first is kept, so that the hint about --help stays
    // on the same line.
    std::string what = e.what();
    if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    return fail(what + " (see --help)");
  }
  // An empty value ("--backend ''") is a mistake, never a way to say "default".
  for (const CLI::Option* option : cli.get_options()) {
    // Once this loop has passed, an empty string in the options below means that the option was
    // not given.
    if (option->get_expected_min() == 0) continue;  // a flag
    for (const std::string& value : option->results()) {
      if (value.empty()) return fail(option->get_name() + " needs a value, got an empty text");
    }
  }
  auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  if (frames_opt->count() > 0) {
    const auto n = whole_number<long>(frames);
    if (!n || *n < 1 || *n > kMaxFrames) {
      return fail("--frames: expected a whole number in 1.." + std::to_string(kMaxFrames) + ", got " + quoted(frames));
    }
    o.frames = *n;
  }
  if (dt_opt->count() > 0) {
    const auto dt = finite_number(fixed_dt);
    // The range is checked on the double, before narrowing. As a float, 0.0001 becomes about
    // 0.0000999999975, and the lower bound itself would be refused.
    if (!dt || *dt < kMinFixedDt || *dt > kMaxFixedDt) {
      return fail("--fixed-dt: expected seconds in 0.0001..0.25, got " + quoted(fixed_dt));
    }
    o.fixed_dt = static_cast<float>(*dt);
  }
  if (seed_opt->count() > 0) {
    // The type gives the range here: 18446744073709551616, one past the largest value, does not
    // fit and comes back as nullopt.
    const auto n = whole_number<std::uint64_t>(seed);
    if (!n || seed.front() == '-') {
      return fail("--seed: expected a whole number in 0..18446744073709551615, got " + quoted(seed));
    }
    o.seed = *n;
  }
  // Both ids share one range. In AppOptions 0 means that no id was chosen, so an explicit 0 is
  // refused. Whether the id exists is not checked here.
  for (auto [option, text, out] : {std::tuple{ship_opt, &autoplay_ship, &o.autoplay_ship},
                                    std::tuple{weapon_opt, &autoplay_weapon, &o.autoplay_weapon}}) {
    if (option->count() == 0) continue;
    const auto n = whole_number<int>(*text);
    if (!n || *n < 1 || *n > 1000)
      return fail(option->get_name() + ": expected a whole number in 1..1000, got " + quoted(*text));
    *out = *n;
  }
  if (players_opt->count() > 0) {
    const auto n = whole_number<int>(players);
    if (!n || (*n != 1 && *n != 2)) return fail("--players: expected 1 or 2, got " + quoted(players));
    o.players = *n;
  }
  if (faults_opt->count() > 0) {
    std::string why;
    // The parsed faults are dropped and only the text is kept; main parses it again for the room
    // client.
    if (!net::FaultInjector::parse(o.rooms_faults, why)) return fail("--rooms-faults: " + why);
  }
  // The length test asks for at least one character before ".png" and runs first, because size() -
  // 4 would wrap around for a shorter name. The comparison is case-sensitive, so "a.PNG" is
  // refused.
  if (!o.screenshot.empty() &&
      (o.screenshot.size() < 5 || o.screenshot.substr(o.screenshot.size() - 4) != ".png")) {
    return fail("--screenshot needs a file name ending in .png");
  }
  if (!o.autoplay.empty() && (o.sandbox || !o.boss_preview.empty())) {
    return fail("--autoplay plays the menu's modes, not --sandbox or --boss-preview");
  }
  // online_mode is never empty because of its default, so count() must tell whether it was given.
  // rfind with position 0 is a plain prefix test.
  if (online_opt->count() > 0 && o.autoplay.rfind("online-", 0) != 0)
    return fail("--online-mode is for --autoplay online-host or online-join");
  // The two conditions must agree: this refuses the editor without a creation as well as a
  // creation without the editor.
  if ((o.autoplay == "editor") != !o.creation.empty())
    return fail(o.creation.empty() ? "--autoplay editor needs --creation TEXT" : "--creation is for --autoplay editor");
  if (o.sandbox && !o.boss_preview.empty()) return fail("--sandbox and --boss-preview cannot be combined");
  // Without --frames the dump happens at once and plays nothing, so it needs no --headless.
  if (o.dump_store && o.frames && !o.headless) return fail("--dump-store after --frames needs --headless");
  if (!o.screenshot.empty()) {
    if (std::string why = check_output_file("--screenshot", o.screenshot); !why.empty()) return fail(why);
  }
  // "-" is stdout, so there is no folder to check.
  if (!o.summary.empty() && o.summary != "-") {
    if (std::string why = check_output_file("--summary", o.summary); !why.empty()) return fail(why);
  }
  return result;
}

}  // namespace kv::app
