// What a question across subsystems costs after the main scene was loaded
// once and after it was loaded 64 times (every match ends in a reload): the
// boss roster asking the current mode how to pay a boss, and finding the
// sound player. The bare reference is the mode's virtual call made directly.
#include <benchmark/benchmark.h>

#include "bosses/Boss.h"
#include "bosses/BossManager.h"
#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "engine/drawing_setup.h"
#include "engine/world.h"
#include "modes/BossFightManager.h"
#include "scenes/game_scenes.h"

namespace {

struct Loaded {
  kv::World world;
  Boss* boss = nullptr;

  explicit Loaded(int loads) {
    kv::World::Scope scope(world);
    kv::install_drawing(world, KORVANE_DATA_DIR);
    korvane::RegisterGameScenes(world, {});
    world.load_scene_now(1);
    for (int i = 1; i < loads; ++i) {
      world.load_scene(1);
      world.step(1.0f / 60.0f);
    }
    world.step(1.0f / 60.0f);
    GameModeManager::Instance()->currentGameMode = BossFightManager::Instance();
    BossManager::Instance()->SpawnBoss(1);
    boss = BossManager::Instance()->currentBosses.front().get();
  }
};

void BM_TicketsForABoss(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  kv::World::Scope scope(loaded.world);
  const BossManager* roster = BossManager::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(roster->TicketsFor(*loaded.boss));
}
BENCHMARK(BM_TicketsForABoss)->Arg(1)->Arg(64);

// The same while the boss fight is not the mode that runs (the sandbox, a
// mode of another kind): every earlier answer is asked in turn if answers
// were chained.
void BM_TicketsForABossOutsideTheBossFight(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  kv::World::Scope scope(loaded.world);
  GameModeManager::Instance()->currentGameMode = nullptr;
  const BossManager* roster = BossManager::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(roster->TicketsFor(*loaded.boss));
}
BENCHMARK(BM_TicketsForABossOutsideTheBossFight)->Arg(1)->Arg(64);

void BM_FindTheSoundPlayer(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SoundPlayer::In(loaded.world));
}
BENCHMARK(BM_FindTheSoundPlayer)->Arg(1)->Arg(64);

void BM_ModeInfoDirect(benchmark::State& state) {
  Loaded loaded(static_cast<int>(state.range(0)));
  kv::World::Scope scope(loaded.world);
  const GameMode* mode = BossFightManager::Instance();
  for (auto _ : state) {
    benchmark::DoNotOptimize(mode);
    benchmark::DoNotOptimize(mode->ModeInfo());
  }
}
BENCHMARK(BM_ModeInfoDirect)->Arg(1)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
