/*
 * Guards the start of the game against an incomplete installation. A fixed list names the needed
 * files, and the check joins each name to the content folder, looks at it on disk and gathers one
 * line of text per problem instead of stopping at the first. main runs it before opening the store
 * for play, and if any lines come back it prints them and ends with an error status. What the
 * files contain is not examined here.
 */
#include "app/content_files.h"

#include <fstream>
#include <system_error>

namespace kv::app {

// The vector is built on the first call and shared by later ones, so the returned reference stays
// valid while the program runs. The order of the names is the order in which problems are
// reported.
const std::vector<std::string>& required_content_files() {
  // NOTE: keep in step with data/: a file added there that the game needs
  // belongs here too.
  static const std::vector<std::string> files = {
      "match.json",
      "weapons.json",
      "versus_weapons.json",
      "ships.json",
      "backgrounds.json",
      "shop.json",
      "redeem_codes.json",
      "animations/barrier_disappear.json",
      "animations/bonus_life_pop.json",
      "animations/brick_appear.json",
      "animations/brick_hide.json",
      "animations/pulse.json",
      "animations/token_disappear.json",
      "animations/warning_appear.json",
      "animations/window_appear.json",
      "animations/window_disappear.json",
      "animations/window_display.json",
      "bosses/campaign/01_warden.json",
      "bosses/campaign/02_twinfang.json",
      "bosses/campaign/03_orbiter.json",
      "bosses/campaign/04_spiral_queen.json",
      "bosses/campaign/05_hive.json",
      "bosses/campaign/06_gemini.json",
      "bosses/campaign/07_lancer.json",
      "bosses/campaign/08_tempest.json",
      "bosses/campaign/09_triad.json",
      "bosses/campaign/10_sovereign.json",
      "bosses/daily/eclipse.json",
      "bosses/daily/frostbite.json",
      "bosses/projectiles.json",
      "bosses/random.json",
      "bosses/roster.json",
      "bosses/special_attacks.json",
      "brickbreaker/map1.json",
      "brickbreaker/map2.json",
      "events/christmas.json",
      "events/halloween.json",
      "music/music_match_1.json",
      "music/music_match_2.json",
      "music/music_match_3.json",
      "music/music_menu.json",
      "music/sting_gameover.json",
      "projectiles/bolt.json",
      "projectiles/boss_round.json",
      "projectiles/disc_shot.json",
      "projectiles/long.json",
      "projectiles/round.json",
      "projectiles/snowball.json",
      "sounds/sfx_barrier.json",
      "sounds/sfx_boss_explosion.json",
      "sounds/sfx_boss_hit.json",
      "sounds/sfx_brick_break.json",
      "sounds/sfx_brick_clang.json",
      "sounds/sfx_brick_crack.json",
      "sounds/sfx_gameover.json",
      "sounds/sfx_player_hit.json",
      "sounds/sfx_upgrade.json",
      "sprites/arena.sprite",
      "sprites/backgrounds.sprite",
      "sprites/bosses/boss_effects.sprite",
      "sprites/bosses/bosses.sprite",
      "sprites/bosses/random_parts.sprite",
      "sprites/collectables.sprite",
      "sprites/effects.sprite",
      "sprites/explosion.sprite",
      "sprites/fleet.sprite",
      "sprites/interface.sprite",
      "sprites/life.sprite",
      "sprites/palettes/blue.palette",
      "sprites/palettes/fire.palette",
      "sprites/palettes/grey.palette",
      "sprites/palettes/red.palette",
      "sprites/palettes/ui.palette",
      "sprites/sandbox.sprite",
      "sprites/ships.sprite",
      "sprites/shop.sprite",
      "sprites/shots.sprite",
      "sprites/weapons.sprite",
  };
  return files;
}

std::vector<std::string> check_content_files(const std::filesystem::path& content_dir) {
  std::vector<std::string> problems;
  for (const std::string& name : required_content_files()) {
    const std::filesystem::path file = content_dir / name;
    std::error_code ec;
    // Follows symbolic links, so a link to a regular file passes. With ec given, a failed query
    // does not throw but yields a status that is not a regular file, so the entry still gets its
    // line in the report.
    const auto status = std::filesystem::status(file, ec);
    std::string what;
    if (!std::filesystem::exists(status)) {
      what = "is missing";
    } else if (!std::filesystem::is_regular_file(status)) {
      what = "is not a file";
    } else if (!std::ifstream(file, std::ios::binary)) {
      // Opening is tried only on a regular file, since on Linux a folder can be opened for reading
      // too. The temporary stream closes at once and reads nothing, so an empty file passes.
      what = "cannot be read";
    } else {
      continue;
    }
    // A good file has already moved on to the next name, so what is set here. With the folder
    // "data" and no shop.json, the line starts: content file "data/shop.json" is missing.
    problems.push_back("content file \"" + file.string() + "\" " + what +
                       " (the game needs it; reinstall the game, or point KORVANE_CONTENT at its content folder)");
  }
  return problems;
}

}  // namespace kv::app
