// The in-memory boards at a million players: a place at any rank, the top
// list, and the update that every ticket upload makes.
#include <benchmark/benchmark.h>

#include <random>

#include "leaderboard_index.h"

using namespace kv::backend;

namespace {

// Ids run from 1 to this number. The loads and the random picks both use it, so a picked id has a
// loaded row behind it.
constexpr std::int64_t players = 1'000'000;

// Built on the first call and shared by the benchmarks that ask for it. They call it before their
// timed loop, so the build is not measured. Scores changed by BM_ScoreUpdate stay changed for
// whatever runs after it.
Boards& million() {
  static Boards* boards = [] {
    auto* b = new Boards;  // lives to the end of the run
    for (std::int64_t id = 1; id <= players; ++id) {
      const std::string name = "P" + std::to_string(id);
      b->load("bench" + std::to_string(id),
              {id, name, id % 2 == 0, (id * 7919) % 1000003, id, (id * 104729) % 5003, id, 0});
    }
    b->finish_loading(0);
    return b;
  }();
  return *boards;
}

void BM_PlaceOfRandomPlayer(benchmark::State& state) {
  Boards& b = million();
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    const std::int64_t id = static_cast<std::int64_t>(rng() % players) + 1;
    // The key repeats the score formula of the load, so it names the row as it was loaded. For id
    // 200, 200 * 7919 = 1583800, which leaves 583797 after the modulo.
    benchmark::DoNotOptimize(b.place_of(Boards::Kind::all_time, {(id * 7919) % 1000003, id, id}));
  }
}
BENCHMARK(BM_PlaceOfRandomPlayer);

void BM_PlaceOfLastPlayer(benchmark::State& state) {
  Boards& b = million();
  // Loaded and updated scores are remainders and so at least 0, which puts a score of -1 below all
  // of them.
  for (auto _ : state) benchmark::DoNotOptimize(b.place_of(Boards::Kind::all_time, {-1, 0, 0}));
}
BENCHMARK(BM_PlaceOfLastPlayer);

void BM_Top11(benchmark::State& state) {
  Boards& b = million();
  for (auto _ : state) benchmark::DoNotOptimize(b.top(Boards::Kind::all_time, 11));
}
BENCHMARK(BM_Top11);

void BM_ScoreUpdate(benchmark::State& state) {
  Boards& b = million();
  std::mt19937_64 rng(2);
  // Loading used the ids up to this value here, so the first update carries 1000001 and each later
  // one a higher number.
  std::int64_t at = players;
  for (auto _ : state) {
    const std::int64_t id = static_cast<std::int64_t>(rng() % players) + 1;
    const std::string name = "P" + std::to_string(id);
    b.update("bench" + std::to_string(id),
             {id, name, id % 2 == 0, static_cast<std::int64_t>(rng() % 1000003), ++at, (id * 104729) % 5003, id, 0},
             0);
  }
}
BENCHMARK(BM_ScoreUpdate);

// Start-up: a million players added and both boards built at once.
void BM_LoadAMillion(benchmark::State& state) {
  // Filling, finishing and destroying the boards all happen inside the timed loop.
  for (auto _ : state) {
    Boards b;
    for (std::int64_t id = 1; id <= players; ++id) {
      const std::string name = "P" + std::to_string(id);
      b.load("bench" + std::to_string(id),
             {id, name, id % 2 == 0, (id * 7919) % 1000003, id, (id * 104729) % 5003, id, 0});
    }
    b.finish_loading(0);
    benchmark::DoNotOptimize(b.size(Boards::Kind::all_time));
  }
}
BENCHMARK(BM_LoadAMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
