#include "app/app_options.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace kv::app {

ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult result;
  AppOptions& o = result.options;
  CLI::App cli{"Korvane: a two-player arcade boss shooter", "korvane"};
  cli.option_defaults()->always_capture_default(false);

  long frames = 0;
  float fixed_dt = 0;
  std::uint64_t seed = 0;
  cli.add_flag("--headless", o.headless, "Run the frame loop without a window or audio device");
  auto* frames_opt = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::Range(1L, 1L << 40));
  auto* dt_opt = cli.add_option("--fixed-dt", fixed_dt, "Seconds per frame (headless default 1/60)")
                     ->check(CLI::Range(0.0001f, 0.25f));
  auto* seed_opt = cli.add_option("--seed", seed, "Seed of the world's random generator");
  cli.add_option("--data-dir", o.data_dir, "Directory of the saved data (default: XDG data home)");
  cli.add_option("--settings", o.settings_file, "Settings file (JSON)")->check(CLI::ExistingFile);
  cli.add_option("--backend", o.backend_url, "Base address of the game's backend");
  cli.add_option("--rooms", o.rooms_address, "HOST:PORT of the room service");
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  cli.add_flag("--dump-store", o.dump_store, "Print every stored key and exit");
  cli.add_flag("--sandbox", o.sandbox, "Open the arena with both ships, without a boss");
  cli.add_option("--boss-preview", o.boss_preview, "Watch a boss fire: N, daily:N or random:LEVEL");
  auto* autoplay_opt = cli.add_option("--autoplay", o.autoplay, "Let a bot play a mode through the menus")
                           ->check(CLI::IsMember({"bossfight"}));
  cli.add_option("--players", o.players, "Players of the bot's match: 1 or 2")
      ->check(CLI::IsMember({1, 2}))
      ->needs(autoplay_opt);
  cli.add_option("--difficulty", o.difficulty, "Difficulty of the bot's match: normal or hard")
      ->check(CLI::IsMember({"normal", "hard"}))
      ->needs(autoplay_opt);
  cli.add_option("--autoplay-skill", o.autoplay_skill, "How well the bot plays: expert or novice")
      ->check(CLI::IsMember({"expert", "novice"}))
      ->needs(autoplay_opt);
  cli.add_option("--summary", o.summary, "Write the run's JSON summary at exit: FILE, or - for stdout");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.exit_code = 0;
    result.message = cli.help();
    return result;
  } catch (const CLI::ParseError& e) {
    result.exit_code = 2;
    std::string what = e.what();
    if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    result.message = "korvane: " + what + " (see --help)";
    return result;
  }
  if (frames_opt->count() > 0) o.frames = frames;
  if (dt_opt->count() > 0) o.fixed_dt = fixed_dt;
  if (seed_opt->count() > 0) o.seed = seed;
  if (!o.screenshot.empty() && o.screenshot.size() < 5) {
    result.exit_code = 2;
    result.message = "korvane: --screenshot needs a file name ending in .png";
  } else if (!o.screenshot.empty() && o.screenshot.substr(o.screenshot.size() - 4) != ".png") {
    result.exit_code = 2;
    result.message = "korvane: --screenshot needs a file name ending in .png";
  } else if (!o.autoplay.empty() && (o.sandbox || !o.boss_preview.empty())) {
    result.exit_code = 2;
    result.message = "korvane: --autoplay plays the menu's modes, not --sandbox or --boss-preview";
  } else if (o.sandbox && !o.boss_preview.empty()) {
    result.exit_code = 2;
    result.message = "korvane: --sandbox and --boss-preview cannot be combined";
  }
  return result;
}

}  // namespace kv::app
