// One headless frame of a world with 2,000 active objects that each update,
// with a count of heap allocations made by the steady-state frame, beside a
// bare loop doing the same work on plain arrays. Also the cost of a frame
// that destroys 100 objects, with 1,000 and with 8,000 other live ones.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "compare.h"

#include <cmath>
#include <vector>

#include "engine/world.h"

namespace {

constexpr int kObjects = 2000;
constexpr float kFrame = 1.0f / 60.0f;

// Each object turns at its own phase, so every one has its own rotation to
// work out (a shared angle would let the bare loop work it out once).
float phase_of(int i) { return static_cast<float>(i % 360); }

class Drifter : public kv::Component {
 public:
  float phase = 0;

 protected:
  void update() override {
    const float dt = world().time().delta_time;
    glm::vec3 p = transform().local_position();
    p.x += 30.0f * dt;
    if (p.x > 500.0f) p.x = -500.0f;
    transform().set_local_position(p);
    transform().set_local_angle(static_cast<float>(world().time().time) * 45.0f + phase);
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
  for (int i = 0; i < kObjects; ++i) {
    kv::GameObject* o = world.create_object("o", root);
    o->add_component<Drifter>()->phase = phase_of(i);
    if (i % 10 == 0) o->add_component<Waiter>();
  }
  for (int i = 0; i < 10; ++i) world.step(kFrame);  // warm up: starts, routine frames

  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    world.step(kFrame);
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  state.counters["objects"] = static_cast<double>(world.object_count());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame2000Objects)->Unit(benchmark::kMicrosecond);

// The same frame without the object model: positions and rotations in one
// array, a dirty flag each, one timer for every tenth object.
struct BareTransform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float phase = 0;
  bool dirty = true;
};

void BM_BareFrame2000Objects(benchmark::State& state) {
  std::vector<BareTransform> transforms(kObjects);
  for (int i = 0; i < kObjects; ++i) transforms[static_cast<std::size_t>(i)].phase = phase_of(i);
  std::vector<double> timers(kObjects / 10, 0.5);
  double time = 0;
  for (auto _ : state) {
    time += kFrame;
    const float angle = static_cast<float>(time) * 45.0f;
    for (BareTransform& t : transforms) {
      glm::vec3 p = t.position;
      p.x += 30.0f * kFrame;
      if (p.x > 500.0f) p.x = -500.0f;
      if (p != t.position) {
        t.position = p;
        t.dirty = true;
      }
      const float half = glm::radians(angle + t.phase) * 0.5f;
      const glm::quat q{std::cos(half), 0.0f, 0.0f, std::sin(half)};
      if (q != t.rotation) {
        t.rotation = q;
        t.dirty = true;
      }
    }
    for (double& until : timers)
      if (time >= until) until = time + 0.5;
    benchmark::DoNotOptimize(transforms.data());
    benchmark::DoNotOptimize(timers.data());
  }
}
BENCHMARK(BM_BareFrame2000Objects)->Unit(benchmark::kMicrosecond);

class Idle : public kv::Component {
 protected:
  void update() override { benchmark::ClobberMemory(); }
};

// A frame with `range(0)` live components that destroys 100 other objects
// (each with a child and a component on both) made in the frame before.
void BM_FrameDestroying100(benchmark::State& state) {
  kv::World world;
  for (int i = 0; i < state.range(0); ++i) world.create_object("live")->add_component<Idle>();
  std::vector<kv::GameObject*> victims;
  world.step(kFrame);
  for (auto _ : state) {
    state.PauseTiming();
    victims.clear();
    for (int i = 0; i < 100; ++i) {
      kv::GameObject* o = world.create_object("victim");
      o->add_component<Idle>();
      world.create_object("part", o)->add_component<Idle>();
      victims.push_back(o);
    }
    world.step(kFrame);
    state.ResumeTiming();
    for (kv::GameObject* o : victims) world.destroy(o);
    world.step(kFrame);
  }
  state.counters["live_components"] = static_cast<double>(world.component_count());
}
BENCHMARK(BM_FrameDestroying100)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The same frames with nothing to destroy, to take the update walk out.
void BM_FrameDestroyingNone(benchmark::State& state) {
  kv::World world;
  for (int i = 0; i < state.range(0); ++i) world.create_object("live")->add_component<Idle>();
  world.step(kFrame);
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
    world.step(kFrame);
  }
}
BENCHMARK(BM_FrameDestroyingNone)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return kv::bench::run_and_compare(
      argc, argv,
      {{"BM_Frame2000Objects", "BM_BareFrame2000Objects", 2.0},
       {"BM_EngineScanFiveHundredShots/0", "BM_BareScanFiveHundredShots/0", 3.0},
       {"BM_EngineScanFiveHundredShots/1", "BM_BareScanFiveHundredShots/1", 3.0},
       // Destroying 100 objects among 8,000 live ones against among 1,000:
       // the same cost is a ratio of 1.
       {"BM_FrameDestroying100/8000", "BM_FrameDestroying100/1000", 1.2, "BM_FrameDestroyingNone/8000",
        "BM_FrameDestroyingNone/1000"}});
}
