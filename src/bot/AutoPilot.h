#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "bot/NovicePilot.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/world.h"

namespace kv {
class Input;
}
class Autoplay;
class Player;
class TypeIndex;

// The bot: takes the menu choices by pressing the real buttons, presses
// ready, flies the ships by holding their movement buttons (it reads every
// boss shot and dodges, and fetches its launcher's discs where that is
// safe), picks upgrades, watches the revive advert when it is offered, and
// ends the run at the victory or defeat screen.
//
// As a novice it sees and moves as a new player does (NovicePilot) and
// reads only what is on the screen.
//
// It finds shots, special attacks and bonus lives through the type index
// and keeps every buffer from frame to frame, so a steady frame allocates
// nothing.
class AutoPilot : public kv::Component {
 public:
  // How far ahead the ships look for shots, in seconds.
  float horizon = 2.0f;
  // Half a stop band around the chosen x, in canvas units.
  float deadband = 14.0f;

  // The boss shots and special attacks the last frame planned around.
  std::size_t ShotsSeen() const { return shotCount_; }
  // One frame of the bot's own work (reading the shots, planning both
  // ships), without the rest of the world's frame.
  void Think();
  // Chooses the ship and weapon of one player in the selection lists.
  void PickLoadout(bool isRed);

 protected:
  void start() override;
  void update() override;

 private:
  struct Shot {
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    float turnRate = 0.0f;  // radians per second
    float speedUp = 0.0f;   // units per second squared
    std::vector<glm::vec2> path;  // where it will be, one entry per planning step
    float lowY = 0.0f, highY = 0.0f;  // the lowest and highest y on that way
    glm::vec2 half{12.0f, 12.0f};  // half extents of its box
    bool seen = false;  // a velocity from an earlier frame exists
    float activeFrom = 0.0f;     // seconds from now during which it hurts
    float activeUntil = 1e9f;
  };
  // What the last scan saw of one shot or special attack, by the slot of
  // its handle; the generation tells a recycled slot from the same shot.
  struct Memory {
    std::uint32_t generation = 0;
    std::uint64_t scan = 0;  // the scan that wrote it
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    bool seen = false;
    double since = 0.0;  // special attacks: game time first seen
    bool dealt = false;  // special attacks: it has gone off
  };
  // One planning step of one shot that passes through the ship's lane,
  // with what it costs there: `inside` when it meets the ship, `near` when
  // it passes within the margin.
  struct LaneStep {
    int step;
    float x;
    float halfX;
    float inside;
    float near;
  };

  kv::Routine Run();
  // Closes the update notice and the rating prompt when they are shown.
  kv::Routine AnswerNotices(kv::Input& input);
  // Opens today's daily boss through the menu's button, the free attempt
  // first, else the advert's; ends the run as "unavailable" with neither.
  kv::Routine OpenDaily();
  // Seconds the bot waits for the backend's answer (on the wall clock) or
  // for an advert to load (in the game's real time).
  static constexpr float kBackendWait = 20.0f;
  void Services();
  void Fly(Player& ship);
  void FlyNovice(Player& ship);
  // What a player sees of the boss shots and special attacks, into sightings_.
  void SeeShots();
  float BossX() const;
  // Where the ship wants to stand: under the boss, or, while its bouncing
  // ball heads home, where that ball will cross the ship's line.
  float AimX(const Player& ship) const;
  // The bonus lives on their way to this ship's edge while it misses a
  // life, into lives_.
  void LivesFor(const Player& ship);
  // The landed discs of this ship's disc launcher within its reach, into
  // discs_ (their x).
  void DiscsFor(const Player& ship);
  // The shots' steps in this ship's lane, read once before its plans are weighed.
  void Lane(const Player& ship);
  // The danger of one plan: the ship's way towards x against the lane.
  float Danger(const Player& ship, float x);
  // The ways of up to sixteen plans (targets) into batchPaths_, and the
  // dangers of the first `count` of them.
  void ShipPaths(const Player& ship, const float* targets, int count);
  void LaneDangers(int count, float* dangers) const;
  void Hold(bool isRed, int direction);
  void PickUpgrades();
  void Finish(const char* result);
  void ScanShots();
  Shot& NextShot();
  // The memory of a handle from the previous scan, or null; Remember
  // writes this scan's.
  const Memory* Recall(kv::Handle handle) const;
  Memory& Remember(kv::Handle handle);
  // Fills the paths of up to four shots.
  void Predict(Shot* shots, int count) const;

  Autoplay* autoplay_ = nullptr;
  TypeIndex* index_ = nullptr;
  std::vector<Shot> shots_;  // the first shotCount_ are this frame's
  std::size_t shotCount_ = 0;
  std::vector<Memory> memory_;
  std::uint64_t scan_ = 0;
  std::vector<LaneStep> lane_;
  int laneLastStep_ = -1;  // the latest step in lane_
  float laneHalfW_ = 0.0f;
  std::vector<float> batchPaths_;  // the ways of a batch of plans, step by step
  std::vector<glm::vec2> lives_;  // x, seconds until it reaches the lane
  std::vector<float> discs_;
  std::vector<Sighting> sightings_;
  std::unique_ptr<NovicePilot> novice_[2];  // Red's and Blue's, made at start for a novice run
  int held_[2] = {0, 0};
  float target_[2] = {0.0f, 0.0f};
  bool hasTarget_[2] = {false, false};
  bool flying_ = false;
  float upgradeDelay_ = 0.0f;
  float endScreen_ = 0.0f;  // real seconds the end screen has stood
  double levelStart_ = 0.0;  // game time the current level began
};
