#include <gtest/gtest.h>

#include "engine/draw_list.h"
#include "engine/particle_emitter.h"
#include "engine/world.h"
#include "fakes.h"

namespace kv {
namespace {

TEST(ParticleEmitterTest, ABurstLivesItsLifetimeAndLoopsRefillIt) {
  World world;
  World::Scope scope(world);
  GameObject* o = world.create_object("sparks");
  o->transform().set_local_position(glm::vec2{100, 50});
  auto* e = o->add_component<ParticleEmitter>();
  e->lifetime_min = 0.5f;
  e->lifetime_max = 1.0f;
  e->gravity = {0, -100};
  e->burst_count = 30;
  e->max_particles = 50;
  e->play();
  EXPECT_EQ(e->particle_count(), 30);
  EXPECT_FALSE(e->is_playing());  // a single burst
  for (const auto& p : e->particles()) EXPECT_EQ(p.position, glm::vec2(100, 50));

  int before_half = 0;
  for (int i = 0; i < 5; ++i) world.step(0.09f);  // 0.45 s: nobody has died yet
  before_half = e->particle_count();
  EXPECT_EQ(before_half, 30);
  for (int i = 0; i < 6; ++i) world.step(0.1f);  // 1.05 s: everybody has
  EXPECT_EQ(e->particle_count(), 0);
  EXPECT_FALSE(e->is_alive());

  // A burst beyond the reserved room keeps what fits.
  e->emit(80);
  EXPECT_EQ(e->particle_count(), 50);
  e->clear();

  // Looping bursts every interval; stop() lets the living ones run out.
  e->looping = true;
  e->burst_interval = 0.42f;
  e->burst_count = 5;
  e->lifetime_min = e->lifetime_max = 10.0f;
  e->play();
  for (int i = 0; i < 10; ++i) world.step(0.1f);  // bursts at 0, 0.5 and 1.0 (the steps that pass 0.42 and 0.84)
  EXPECT_EQ(e->particle_count(), 15);
  e->stop();
  for (int i = 0; i < 10; ++i) world.step(0.1f);
  EXPECT_EQ(e->particle_count(), 15);
}

TEST(ParticleEmitterTest, UnscaledEmittersRunInAPausedWorldAndDrawShrinkingFadingQuads) {
  World world;
  World::Scope scope(world);
  auto* scaled = world.create_object("scaled")->add_component<ParticleEmitter>();
  auto* unscaled = world.create_object("unscaled")->add_component<ParticleEmitter>();
  unscaled->unscaled_time = true;
  for (auto* e : {scaled, unscaled}) {
    e->lifetime_min = e->lifetime_max = 0.5f;
    e->speed_min = e->speed_max = 100;
    e->angle_min = e->angle_max = 0;
    e->size_start = 20;
    e->size_end = 0;
    e->color_start = Color::white();
    e->color_end = Color::white().with_alpha(0);
    e->emit(3);
  }
  world.time().time_scale = 0;
  world.step(0.25f);
  EXPECT_EQ(scaled->particles()[0].position, glm::vec2(0, 0));
  EXPECT_NEAR(unscaled->particles()[0].position.x, 25.0f, 1e-4f);

  test::FakeSprites sprites;
  DrawList list;
  list.build(world, &sprites, nullptr);
  ASSERT_EQ(list.vertices().size(), 24u);  // 3 + 3 quads
  // The unscaled particles are half way through life: half size, half alpha.
  const DrawVertex& v = list.vertices()[12];
  EXPECT_NEAR(v.position.x, 25.0f - 5.0f, 1e-3f);
  EXPECT_NEAR(v.color.a, 0.5f, 1e-4f);
  world.step(0.3f);
  EXPECT_EQ(unscaled->particle_count(), 0);
  EXPECT_EQ(scaled->particle_count(), 3);
}

}  // namespace
}  // namespace kv
