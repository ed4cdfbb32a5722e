#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/random.h"

// What a player sees of one boss shot or special attack this frame, in the
// ships' plane. `id` tells the same shot from frame to frame.
struct Sighting {
  std::uint64_t id = 0;
  glm::vec2 position{0.0f};
  glm::vec2 half{12.0f, 12.0f};
  bool still = false;  // a special attack's box: it stays where it stands
};

// The ship as its player feels it.
struct ShipFeel {
  float x = 0.0f;
  float laneY = -650.0f;
  glm::vec2 half{42.0f, 38.0f};
  float topSpeed = 425.0f;       // canvas units per second
  float velocity = 0.0f;         // -1 .. 1, towards the arena's +x
  float acceleration = 3.125f;   // how fast a held button gets the ship going
  float deceleration = 1.125f;   // how fast a let-go ship coasts to a stop
};

// A new player's thumb on one ship. It notices a shot only once the shot
// is near the ship, reacts to it only after a reaction time, guesses the
// shot's velocity from where it has seen it, and moves the way people do:
// it picks a spot, holds the button until a little past it, lets go and
// takes a moment before it looks again. It draws on a random stream of its
// own, so the game's stream is left alone and a seed repeats a run.
class NovicePilot {
 public:
  float reactionMin = 0.22f;  // seconds from noticing a shot to acting on it
  float reactionMax = 0.30f;
  float sight = 550.0f;       // how far from its ship it notices shots
  float lookAhead = 1.6f;     // seconds it thinks ahead

  explicit NovicePilot(std::uint64_t seed);

  // One frame: what the player sees, and the direction its thumb holds
  // (+1 towards the arena's +x, -1, 0). `lives` are bonus lives heading for
  // this ship's edge: x and seconds until they reach it.
  int Steer(double now, const ShipFeel& ship, float bossX, std::span<const Sighting> shots,
            std::span<const glm::vec2> lives = {});

  // The shots it acts on this frame (noticed and reacted to).
  std::size_t Known() const { return known_; }

 private:
  struct Track {
    std::uint64_t id = 0;
    double knownAt = 0.0;  // game time it starts to act on it
    double lastAt = 0.0;
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    glm::vec2 half{0.0f};
    bool still = false;
    bool hasVelocity = false;
    bool acted = false;  // it has been looked at since it became known
    std::uint64_t frame = 0;
  };
  enum class Phase { Looking, Moving, Pausing };

  void See(double now, const ShipFeel& ship, std::span<const Sighting> shots);
  void Decide(double now, const ShipFeel& ship, float bossX, std::span<const glm::vec2> lives);
  float Danger(const ShipFeel& ship, float target) const;

  kv::Random reactions_;  // apart from the hands' stream, so noticing a shot does not change how it moves
  kv::Random hands_;
  std::vector<Track> tracks_;
  std::uint64_t frame_ = 0;
  double now_ = 0.0;
  std::size_t known_ = 0;
  Phase phase_ = Phase::Looking;
  int direction_ = 0;
  float target_ = 0.0f;
  float overshoot_ = 0.0f;
  double phaseEnd_ = 0.0;
  double decidedAt_ = -1e9;
};
