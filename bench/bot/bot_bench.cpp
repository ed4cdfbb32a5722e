// What the bot costs per frame beside the simulation it plays: a campaign
// is played by the bot into its second level, then each frame the bot's own
// planning (reading the shots, weighing both ships' plans) and the rest of
// the world's frame are timed apart.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bot/AutoPilot.h"
#include "bot_world.h"
#include "engine/game_object.h"
#include "modes/BossFightManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A campaign with `players` ships, played by the bot until `seconds` into
// its second level, the bot then taken off the frame loop.
struct Campaign {
  std::filesystem::path dir;
  std::unique_ptr<kv::World> world;
  std::unique_ptr<kv::World::Scope> scope;
  AutoPilot* bot = nullptr;

  Campaign(int players, float seconds)
      : dir(std::filesystem::temp_directory_path() /
            ("korvane_bot_bench_" + std::to_string(::getpid()) + "_" + std::to_string(players))),
        world(kv::bench::BotWorld(dir, 3, players)),
        scope(std::make_unique<kv::World::Scope>(*world)) {
    double levelStart = -1.0;
    for (long i = 0; i < 60L * 60L * 5L && !world->quit_requested(); ++i) {
      world->step(kDt);
      BossFightManager* mode = BossFightManager::Instance();
      if (mode == nullptr || mode->levelsWon() < 1 || !mode->levelStarted) continue;
      if (levelStart < 0.0) levelStart = world->time().time;
      if (world->time().time - levelStart >= seconds) break;
    }
    if (kv::GameObject* pilot = world->find("Auto Pilot")) bot = pilot->get_component<AutoPilot>();
    if (bot != nullptr) bot->set_enabled(false);
  }
  ~Campaign() {
    scope.reset();
    world.reset();
    std::filesystem::remove_all(dir);
  }
};

// Processor time of this thread, which other work on the machine does not
// inflate.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame by frame: the bot's planning, then the world's frame without it.
void BM_BotBesideSimulation(benchmark::State& state) {
  Campaign c(static_cast<int>(state.range(0)), 5.0f);
  if (c.bot == nullptr) {
    state.SkipWithError("the campaign did not reach its second level");
    return;
  }
  double botSeconds = 0.0, simSeconds = 0.0, shots = 0.0;
  long frames = 0, botAllocations = 0;
  for (auto _ : state) {
    const long before = kv::bench::allocations();
    const double t0 = ThreadSeconds();
    c.bot->Think();
    const double t1 = ThreadSeconds();
    botAllocations += kv::bench::allocations() - before;
    c.world->step(kDt);
    const double t2 = ThreadSeconds();
    botSeconds += t1 - t0;
    simSeconds += t2 - t1;
    shots += static_cast<double>(c.bot->ShotsSeen());
    ++frames;
  }
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  state.counters["bot_us"] = botSeconds / n * 1e6;
  state.counters["simulation_us"] = simSeconds / n * 1e6;
  state.counters["bot_share"] = botSeconds / (botSeconds + simSeconds);
  state.counters["shots_seen"] = shots / n;
  state.counters["bot_allocs_per_frame"] = static_cast<double>(botAllocations) / n;
}
// 20 seconds of the second level.
BENCHMARK(BM_BotBesideSimulation)->Arg(1)->Arg(2)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// The bot's planning over one frozen frame, again and again: a steady frame
// must allocate nothing.
void BM_BotThinkSteady(benchmark::State& state) {
  Campaign c(static_cast<int>(state.range(0)), 5.0f);
  if (c.bot == nullptr) {
    state.SkipWithError("the campaign did not reach its second level");
    return;
  }
  c.bot->Think();
  c.bot->Think();  // the memory of the shots now holds this frame
  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    c.bot->Think();
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  state.counters["shots_seen"] = static_cast<double>(c.bot->ShotsSeen());
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  if (allocations != 0) state.SkipWithError("the bot allocated in a steady frame");
}
BENCHMARK(BM_BotThinkSteady)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
