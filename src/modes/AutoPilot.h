#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/world.h"

namespace kv {
class GameObject;
}
class Player;

// What `--autoplay` asks for.
struct AutoplayConfig {
  std::string mode = "bossfight";
  int players = 1;
  bool hard = false;
};

// The run a bot plays, kept by the world across scene loads, and its
// summary: what `--summary` writes at exit.
class Autoplay : public kv::Service {
 public:
  AutoplayConfig config;
  std::string result = "timeout";  // "victory", "defeat" or "timeout"
  int levelsWon = 0;
  int livesLost = 0;
  int startTickets = 0;
  bool finished = false;
  std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();

  // Puts the bot into a freshly built main scene.
  void Attach(kv::World& world, kv::GameObject* parent);
  // The JSON object of the run: mode, result, levels_won, tickets_gained,
  // lives_lost, frames, game_seconds, wall_seconds.
  std::string Summary(const kv::World& world) const;
};

// Makes the next main scene play itself. Call before the scenes load.
Autoplay& InstallAutoplay(kv::World& world, const AutoplayConfig& config);
// Writes the summary to a file, or to stdout for "-"; false with a reason
// when the file cannot be written.
bool WriteAutoplaySummary(kv::World& world, const std::string& path, std::string* error);
// Reads the --autoplay values; false with a one-line reason when a value is
// not one the bot plays.
bool ParseAutoplay(const std::string& mode, int players, const std::string& difficulty, AutoplayConfig* out,
                   std::string* error);

// The bot: takes the menu choices by pressing the real buttons, presses
// ready, flies the ships by holding their movement buttons (it reads every
// boss shot and dodges), picks upgrades, watches the revive advert when it
// is offered, and ends the run at the victory or defeat screen.
class AutoPilot : public kv::Component {
 public:
  // How far ahead the ships look for shots, in seconds.
  float horizon = 2.0f;
  // Half a stop band around the chosen x, in canvas units.
  float deadband = 14.0f;

 protected:
  void start() override;
  void update() override;

 private:
  kv::Routine Run();
  void Fly(Player& ship);
  float Danger(const Player& ship, float x) const;
  void Hold(bool isRed, int direction);
  void PickUpgrades();
  void Finish(const char* result);
  void ScanShots();
  struct Shot;
  void Predict(Shot& shot) const;

  struct Shot {
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    float turnRate = 0.0f;  // radians per second
    float speedUp = 0.0f;   // units per second squared
    std::vector<glm::vec2> path;  // where it will be, one entry per planning step
    glm::vec2 half{12.0f, 12.0f};  // half extents of its box
    bool seen = false;  // a velocity from an earlier frame exists
    float activeFrom = 0.0f;     // seconds from now during which it hurts
    float activeUntil = 1e9f;
  };
  struct SpecialSeen {
    double since = 0.0;  // game time it was first seen
    bool dealt = false;  // it has gone off
  };
  std::unordered_map<const void*, SpecialSeen> specialsSeen_;
  std::vector<Shot> shots_;
  std::unordered_map<const void*, Shot> lastPositions_;
  int held_[2] = {0, 0};
  float target_[2] = {0.0f, 0.0f};
  bool hasTarget_[2] = {false, false};
  bool flying_ = false;
  float upgradeDelay_ = 0.0f;
  float endScreen_ = 0.0f;  // real seconds the end screen has stood
  double levelStart_ = 0.0;  // game time the current level began
};
