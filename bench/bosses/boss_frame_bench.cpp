// One headless frame of a boss fight with two players: the boss cycling its
// weapons, its shots moving and scanning the registry, special attacks going
// off. The ships stand in their lanes and take no damage, so the fire never
// stops. Reports the shots alive per frame beside the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bosses/Boss.h"
#include "bosses/BossContent.h"
#include "bosses/BossManager.h"
#include "bosses/BossTemplates.h"
#include "core/ColliderManager.h"
#include "core/Damagable.h"
#include "core/EarthShake.h"
#include "core/GameMode.h"
#include "core/GameModeManager.h"
#include "core/SlowMotion.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

namespace {

class TwoPlayers : public GameMode {
 public:
  bool IsSolo() override { return false; }
};

// A ship that is hit but never hurt.
class Lane : public Damagable {
 public:
  void GetHit(Projectile*) override {}
  using Damagable::GetHit;
};

const BossContent& Content() {
  static const BossContent content = [] {
    std::string error;
    auto c = BossContent::Load(KORVANE_DATA_DIR, &error);
    if (!c) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return std::move(*c);
  }();
  return content;
}

struct Fight {
  kv::World world;
  BossManager* roster = nullptr;
  static constexpr float kDt = 1.0f / 60.0f;

  explicit Fight(int level) {
    kv::World::Scope scope(world);
    kv::GameObject* arena = world.create_object("Arena");
    auto* modes = world.create_object("Modes", arena)->add_component<GameModeManager>();
    auto* mode = world.create_object("Mode", arena)->add_component<TwoPlayers>();
    mode->bossHealthModifier = 1.8f;
    modes->currentGameMode = mode;
    auto* colliders = world.create_object("Colliders", arena)->add_component<ColliderManager>();
    world.create_object("Slow", arena)->add_component<SlowMotion>();
    world.create_object("Shake", arena)->add_component<EarthShake>();
    roster = world.create_object("Roster", arena)->add_component<BossManager>();
    for (const char* name : {"Player Red", "Player Blue"}) {
      kv::GameObject* ship = world.create_object(name, arena);
      ship->set_tag("Player");
      ship->transform().set_local_position({0, name[7] == 'R' ? -650.0f : 650.0f, 0});
      auto* box = ship->add_component<kv::BoxCollider>();
      box->set_size({700, 100});  // covers most of the lane, so shots do test against it
      ship->add_component<Lane>()->opponentTags = {"Projectile_Boss"};
      colliders->AddCollider(box);
    }
    RegisterBossTemplates(world, Content());
    FillRoster(*roster, Content());
    world.step(kDt);
    roster->SpawnBoss(level);
    world.step(kDt);
    roster->AllowShoot(true);
  }
  int Shots() const {
    int n = 0;
    for (const auto& o : world.objects())
      if (o->get_component<Projectile>() != nullptr) ++n;
    return n;
  }
};

// The campaign level whose fire keeps the most shots alive at once, over
// 30 game seconds.
int WorstLevel(int* mostShots) {
  int worst = 1, most = -1;
  for (int level = 1; level <= static_cast<int>(Content().roster.campaign.size()); ++level) {
    Fight fight(level);
    int peak = 0;
    for (int f = 0; f < 30 * 60; ++f) {
      fight.world.step(Fight::kDt);
      if (f % 10 == 0) peak = std::max(peak, fight.Shots());
    }
    if (peak > most) {
      most = peak;
      worst = level;
    }
  }
  *mostShots = most;
  return worst;
}

void RunFrames(benchmark::State& state, int level) {
  Fight fight(level);
  for (int f = 0; f < 10 * 60; ++f) fight.world.step(Fight::kDt);  // into the thick of it
  double shots = 0;
  int peak = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    fight.world.step(Fight::kDt);
    state.PauseTiming();
    const int n = fight.Shots();
    shots += n;
    peak = std::max(peak, n);
    ++frames;
    state.ResumeTiming();
  }
  state.counters["level"] = level;
  state.counters["shots_alive"] = frames > 0 ? shots / static_cast<double>(frames) : 0.0;
  state.counters["shots_peak"] = peak;
}

void BM_WorstLevelFrame(benchmark::State& state) {
  static int most = 0;
  static const int level = WorstLevel(&most);
  RunFrames(state, level);
  state.counters["worst_level_peak_30s"] = most;
}
BENCHMARK(BM_WorstLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_LevelFrame(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LevelFrame)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
