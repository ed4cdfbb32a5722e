#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/drawable.h"

namespace kv {

// Bursts of particles drawn with a sprite (or as plain squares when `sprite`
// is empty). Particles live in the arena plane: born at the emitter's world
// position, they then move on their own (the emitter moving does not drag
// them). Each gets a lifetime, speed and direction drawn from the ranges
// (degrees, 0 = right, counter-clockwise) with the world's random generator;
// size and colour go linearly from start to end over its life; gravity is
// in canvas units per second squared. Simulated in update() on scaled time,
// or on unscaled time when `unscaled_time` is set (effects in paused menus).
class ParticleEmitter : public Drawable {
 public:
  struct Particle {
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
  };

  std::string sprite;
  float lifetime_min = 0.5f, lifetime_max = 1.0f;
  float speed_min = 100.0f, speed_max = 300.0f;
  float angle_min = 0.0f, angle_max = 360.0f;
  float size_start = 24.0f, size_end = 0.0f;  // canvas units
  Color color_start = Color::white();
  Color color_end = Color::white().with_alpha(0.0f);
  glm::vec2 gravity{0.0f};
  bool unscaled_time = false;
  // Room reserved up front; bursts beyond it drop the extra particles.
  int max_particles = 512;

  // play(): a burst of burst_count now, then one every burst_interval seconds
  // while looping, else only the one burst. play_on_awake plays at start.
  int burst_count = 20;
  float burst_interval = 1.0f;
  bool looping = false;
  bool play_on_awake = false;

  void emit(int count);
  void play();
  void stop();  // no more bursts; living particles run out
  void clear();  // removes the living particles
  bool is_playing() const { return playing_; }
  bool is_alive() const { return playing_ || !particles_.empty(); }
  int particle_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // One simulation step; update() calls it with the frame's time.
  void simulate(float dt);

  void build(DrawBuilder& out, float alpha) const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  mutable SpriteLookup lookup_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  float burst_timer_ = 0;
};

}  // namespace kv
