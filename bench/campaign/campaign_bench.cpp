// Whole headless campaigns played by the bot, with one and with two
// players, from the menu to the end screen: how many times faster than real
// time the game runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bot_world.h"

namespace {

void Campaign(benchmark::State& state, int players) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvane_campaign_bench_" + std::to_string(::getpid()));
  double gameSeconds = 0.0;
  double frames = 0.0;
  double levels = 0.0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<kv::World> world = kv::bench::BotWorld(dir, seed++, players);
    kv::World::Scope scope(*world);
    state.ResumeTiming();
    for (long i = 0; i < 60L * 60L * 30L && !world->quit_requested(); ++i) world->step(1.0f / 60.0f);
    state.PauseTiming();
    gameSeconds += world->time().time;
    frames += static_cast<double>(world->time().frame_count);
    levels += world->service<Autoplay>()->levelsWon;
    world.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["game_seconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["levels_won"] = benchmark::Counter(levels, benchmark::Counter::kAvgIterations);
  // Game seconds per wall second: the real-time factor.
  state.counters["x_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frame_us"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_OnePlayerCampaign(benchmark::State& state) { Campaign(state, 1); }
void BM_TwoPlayerCampaign(benchmark::State& state) { Campaign(state, 2); }
BENCHMARK(BM_OnePlayerCampaign)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TwoPlayerCampaign)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
