#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/world.h"

namespace kv {
class GameObject;
}

// What `--autoplay` asks for.
struct AutoplayConfig {
  std::string mode = "bossfight";
  int players = 1;
  bool hard = false;
  // A new player's hands and eyes in place of the bot's perfect ones.
  bool novice = false;
  // With a seed, each player flies a random unlocked ship and weapon; a
  // forced id (above 0) is flown whether unlocked or not.
  bool pickLoadout = false;
  int ship = 0;
  int weapon = 0;
  // The room kind of online-host and online-join: "bossfight" or "versus".
  std::string onlineMode = "bossfight";
  // The editor bot's drawing, a creation text.
  std::string creation;
};

// The run a bot plays, kept by the world across scene loads, and its
// summary: what `--summary` writes at exit.
class Autoplay : public kv::Service {
 public:
  AutoplayConfig config;
  // "victory", "defeat", "timeout" or "unavailable"; in versus the winner,
  // "red" or "blue"; in versus and the brick breaker "locked" while the
  // arena is.
  // In the editor "saved" or the warning the screen showed.
  std::string result = "timeout";
  int levelsWon = 0;
  int livesLost = 0;
  int startTickets = 0;
  // The shop run: what was bought (item names), the coupons it cost and
  // whether the daily ticket was collected.
  std::vector<std::string> bought;
  int couponsSpent = 0;
  bool dailyTicket = false;
  bool finished = false;
  // An online match has started in this run (the scene reloads when the
  // other player leaves).
  bool onlineStarted = false;
  // An online boss fight: real seconds from the fight's start to the end of
  // its first level (or of the fight, when it ends there), and the round trip
  // the room screen measured; negative until known.
  double firstLevelWallSeconds = -1.0;
  double roundTripMs = -1.0;
  std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
  // The bot's own random stream, seeded from the world's at install, so the
  // bot's draws never shift the game's.
  kv::Random random;

  // Puts the bot into a freshly built main scene.
  void Attach(kv::World& world, kv::GameObject* parent);
  // In the start scene: answers the consent dialog by pressing its accept
  // button once it can be pressed.
  void AttachStart(kv::World& world, kv::GameObject* parent);
  // The JSON object of the run: mode, skill, result, levels_won,
  // tickets_gained, lives_lost, frames, game_seconds, wall_seconds; a shop
  // run adds bought, coupons_spent and daily_ticket.
  std::string Summary(const kv::World& world) const;
};

// Makes the next main scene play itself. Call before the scenes load.
Autoplay& InstallAutoplay(kv::World& world, const AutoplayConfig& config);
// Writes the summary to a file, or to stdout for "-"; false with a reason
// when the file cannot be written.
bool WriteAutoplaySummary(kv::World& world, const std::string& path, std::string* error);
// Reads the --autoplay values; false with a one-line reason when a value is
// not one the bot plays.
bool ParseAutoplay(const std::string& mode, int players, const std::string& difficulty, const std::string& skill,
                   AutoplayConfig* out, std::string* error);
