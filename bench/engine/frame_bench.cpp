// One headless frame of a world with 2,000 active objects that each update,
// with a count of heap allocations made by the steady-state frame.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/world.h"

namespace {

// Measures stepping a world in which every child object moves and turns on each update, while one
// in ten also runs an endless coroutine. Ten untimed steps come first; the timed steps follow, and
// the allocations counted across them are averaged per frame.
class Drifter : public kv::Component {
 protected:
  void update() override {
    const float dt = world().time().delta_time;
    glm::vec3 p = transform().local_position();
    p.x += 30.0f * dt;
    if (p.x > 500.0f) p.x = -500.0f;
    transform().set_local_position(p);
    transform().set_local_angle(static_cast<float>(world().time().time) * 45.0f);
  }
};

// Wakes about every 30 frames at 60 steps a second, so the run includes coroutine resumption as
// well as plain updates.
class Waiter : public kv::Component {
 protected:
  void start() override { start_routine(Loop()); }
  kv::Routine Loop() {
    for (;;) co_await kv::wait(0.5f);
  }
};

void BM_Frame2000Objects(benchmark::State& state) {
  kv::World world;
  kv::GameObject* root = world.create_object("root");
  for (int i = 0; i < 2000; ++i) {
    kv::GameObject* o = world.create_object("o", root);
    o->add_component<Drifter>();
    if (i % 10 == 0) o->add_component<Waiter>();
  }
  // Ten steps cover a sixth of a second, less than the 0.5 s wait, so the 200 Waiters first wake
  // after the warm-up.
  for (int i = 0; i < 10; ++i) world.step(1.0f / 60.0f);  // warm up: starts, routine frames

  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    world.step(1.0f / 60.0f);
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  state.counters["objects"] = static_cast<double>(world.object_count());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame2000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
