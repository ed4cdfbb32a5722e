// The collision scan as a bare loop: the same 500 shots and 8 bodies as
// plain structs, with the same team filter and hit call, to show what the
// object model costs on top.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/vec2.hpp>

namespace {

struct Box {
  glm::vec2 min, max;
  bool intersects(const Box& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

enum class Team { Boss, Red, Blue };

struct Body {
  Box box;
  Team team;
  int hits = 0;
};

struct Shot {
  glm::vec2 position;
  glm::vec2 half_size;
  Team team;
};

// Out of line, like the hit a real scan hands to the body it struck.
[[gnu::noinline]] void hit(Body& body) {
  ++body.hits;
  benchmark::ClobberMemory();
}

void BM_BareScanFiveHundredShots(benchmark::State& state) {
  // The arena of collision_bench.cpp: bosses in the middle, ships at the edges.
  std::vector<Body> bodies;
  for (int i = 0; i < 8; ++i) {
    const glm::vec2 c{-420.0f + 120.0f * static_cast<float>(i), i < 6 ? 0.0f : -650.0f};
    const Team team = i < 6 ? Team::Boss : (i == 6 ? Team::Red : Team::Blue);
    bodies.push_back({{c - glm::vec2{70.0f, 60.0f}, c + glm::vec2{70.0f, 60.0f}}, team});
  }
  std::vector<Shot> shots;
  for (int i = 0; i < 500; ++i)
    shots.push_back({{-500.0f + 40.0f * static_cast<float>(i % 25), -300.0f + 60.0f * static_cast<float>(i / 25)},
                     {10.0f, 12.5f},
                     state.range(0) == 0 ? Team::Red : Team::Boss});
  for (auto _ : state) {
    for (const Shot& shot : shots) {
      const Box own{shot.position - shot.half_size, shot.position + shot.half_size};
      for (Body& body : bodies) {
        if (body.team == shot.team) continue;
        if (own.intersects(body.box)) hit(body);
      }
    }
    benchmark::DoNotOptimize(shots.data());
  }
}
// Argument 0: Red's shots; 1: boss shots.
BENCHMARK(BM_BareScanFiveHundredShots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
