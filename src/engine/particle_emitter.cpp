/*
 * Spawns, moves and draws short-lived particles. play() emits a burst and arms the timer; update()
 * passes the frame's time to simulate(), which ages and moves the particles, drops expired ones
 * and then emits the bursts that are due. build() reads the surviving particles and turns them
 * into quads.
 */
#include "engine/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/draw_list.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace kv {

void ParticleEmitter::awake() { particles_.reserve(static_cast<std::size_t>(std::max(max_particles, 0))); }

void ParticleEmitter::start() {
  if (play_on_awake && !playing_) play();
}

void ParticleEmitter::emit(int count) {
  if (count <= 0) return;
  Random& random = world().random();
  const glm::vec2 origin = glm::vec2(transform().position());
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
    Particle p;
    p.position = origin;
    const float angle = glm::radians(random.range(angle_min, angle_max));
    const float speed = random.range(speed_min, speed_max);
    p.velocity = glm::vec2(std::cos(angle), std::sin(angle)) * speed;
    // The floor keeps build() from dividing by zero when it computes age over lifetime.
    p.lifetime = std::max(random.range(lifetime_min, lifetime_max), 1e-3f);
    particles_.push_back(p);
  }
}

void ParticleEmitter::play() {
  playing_ = true;
  emit(burst_count);
  burst_timer_ = burst_interval;
  // A single burst is over at once; is_alive() stays true while its particles remain.
  if (!looping) playing_ = false;
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

void ParticleEmitter::update() {
  const Time& t = world().time();
  simulate(unscaled_time ? t.unscaled_delta_time : t.delta_time);
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0) return;
  // Ageing first, so a particle lives exactly its lifetime in whole steps.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    // Compacts in place: `kept` never passes i, so no unread particle is overwritten and the
    // drawing order stays.
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (playing_ && looping && burst_interval > 0) {
    burst_timer_ -= dt;
    // Catches up after a long step and keeps the remainder: with interval 1, timer 1 and dt 2.5,
    // two bursts are emitted and 0.5 is left. These particles start at age 0, as ageing is already
    // done.
    while (burst_timer_ <= 0) {
      emit(burst_count);
      burst_timer_ += burst_interval;
    }
  }
}

void ParticleEmitter::build(DrawBuilder& out, float alpha) const {
  if (particles_.empty()) return;
  TextureRef tex;
  glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  if (!sprite.empty()) {
    const SpriteRect* rect = lookup_.find(out.sprites(), sprite, 0);
    // A sprite name that is not found draws nothing, not plain squares.
    if (rect == nullptr) return;
    tex = {TextureRef::Kind::Atlas, 0};
    uv[0] = {rect->uv_min.x, rect->uv_max.y};
    uv[1] = {rect->uv_max.x, rect->uv_max.y};
    uv[2] = {rect->uv_max.x, rect->uv_min.y};
    uv[3] = {rect->uv_min.x, rect->uv_min.y};
  }
  const Color base = final_color(alpha);
  for (const Particle& p : particles_) {
    const float t = p.age / p.lifetime;
    // Half the edge length, as the quad is centred on the particle: sizes 24 to 0 at t = 0.5 give
    // 6.
    const float half = (size_start + (size_end - size_start) * t) * 0.5f;
    if (half <= 0) continue;
    const Color c = Color::lerp(color_start, color_end, t) * base;
    const glm::vec2 q[4] = {p.position + glm::vec2(-half, -half), p.position + glm::vec2(half, -half),
                            p.position + glm::vec2(half, half), p.position + glm::vec2(-half, half)};
    out.quad_world(tex, q, uv, c);
  }
}

}  // namespace kv
