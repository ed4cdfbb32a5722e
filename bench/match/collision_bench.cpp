// The collision scan of 500 shots against 8 registered boxes, once per
// frame, for player shots and for boss shots (which pass over the bosses by
// their team), and the registry's query by itself; with a count of the heap
// allocations (a replaced global operator new counts them). None of them
// may allocate.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "compare.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/ColliderManager.h"
#include "core/Entity.h"
#include "engine/box_collider.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "weapons/Projectile.h"

namespace {

// Opens the scan to the benchmark.
class BenchShot : public Projectile {
 public:
  using Projectile::CollisionScan;
};

// A target that lets every shot through, so the scan repeats each frame.
class Ghost : public Entity {};

struct Arena {
  kv::World world;
  kv::World::Scope scope{world};
  std::vector<BenchShot*> shots;

  explicit Arena(ProjectileOwner owner = ProjectileOwner::PlayerRed) {
    kv::GameObject* managers = world.create_object("Managers");
    managers->add_component<ColliderManager>();
    kv::GameObject* arena = world.create_object("Arena");
    // Eight bodies spread over the arena: bosses in the middle, ships at the edges.
    for (int i = 0; i < 8; ++i) {
      kv::GameObject* body = world.create_object(i < 6 ? "Boss" : (i == 6 ? "Player Red" : "Player Blue"), arena);
      body->set_tag(i < 6 ? "Boss" : "Player");
      body->transform().set_local_position({-420.0f + 120.0f * static_cast<float>(i), i < 6 ? 0.0f : -650.0f, 0.0f});
      auto* box = body->add_component<kv::BoxCollider>();
      box->set_size({140.0f, 120.0f});
      body->add_component<Ghost>();
      ColliderManager::Instance()->AddCollider(box);
    }
    for (int i = 0; i < 500; ++i) {
      const bool boss = owner == ProjectileOwner::Boss;
      kv::GameObject* object = world.create_object("Projectile", arena);
      object->set_tag(boss ? "Projectile_Boss" : "Projectile_Player_R");
      // A column every 40 units, rising from -300 to 900; about one in six overlaps a body.
      object->transform().set_local_position(
          {-500.0f + 40.0f * static_cast<float>(i % 25), -300.0f + 60.0f * static_cast<float>(i / 25), 0.0f});
      object->transform().set_local_scale(5.0f);
      auto* box = object->add_component<kv::BoxCollider>();
      box->set_size({4.0f, 5.0f});
      auto* shot = object->add_component<BenchShot>();
      shot->coll = box;
      shot->Setup(owner, ProjectileMovement::Forward, nullptr, 0.0f, kv::Color::white(), false, 0.0f, 1.0f);
      // NOTE: always scanned, wherever it stands (no quiet zone).
      shot->projectileMovement = ProjectileMovement::JoinedSpiral;
      shots.push_back(shot);
    }
    world.step(1.0f / 60.0f);  // starts, first transforms
  }
};

void BM_ScanFiveHundredShots(benchmark::State& state) {
  Arena arena(state.range(0) == 0 ? ProjectileOwner::PlayerRed : ProjectileOwner::Boss);
  for (BenchShot* shot : arena.shots) shot->CollisionScan();  // warm caches
  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    for (BenchShot* shot : arena.shots) shot->CollisionScan();
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["shots"] = 500;
  state.counters["bodies"] = 8;
  if (allocations != 0) state.SkipWithError("the collision scan allocated");
}
// Argument 0: Red's shots; 1: boss shots.
BENCHMARK(BM_ScanFiveHundredShots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The registry's query alone: 500 boxes asked of the 8, for every team.
void BM_ForEachHitFiveHundredBoxes(benchmark::State& state) {
  Arena arena;
  ColliderManager* registry = ColliderManager::Instance();
  std::vector<kv::Bounds> boxes;
  for (BenchShot* shot : arena.shots) boxes.push_back(shot->coll->bounds());
  long hits = 0;
  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    for (const kv::Bounds& b : boxes)
      registry->ForEachHit(b, teams::kBodies, [&](kv::BoxCollider&, const ColliderManager::Entry&) { ++hits; });
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  benchmark::DoNotOptimize(hits);
  state.counters["hits_per_frame"] = frames > 0 ? static_cast<double>(hits) / static_cast<double>(frames) : 0;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  if (allocations != 0) state.SkipWithError("the query allocated");
}
BENCHMARK(BM_ForEachHitFiveHundredBoxes)->Unit(benchmark::kMicrosecond);

// The same 500 shots as whole objects in a frame: movement, scan and bounds.
void BM_FrameOfFiveHundredShots(benchmark::State& state) {
  Arena arena;
  for (BenchShot* shot : arena.shots) {
    shot->speed = 0.0f;  // they stand, so the frame stays the same
    shot->velocity = 1.0f;
  }
  for (int i = 0; i < 5; ++i) arena.world.step(1.0f / 60.0f);
  const long before = kv::bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    arena.world.step(1.0f / 60.0f);
    ++frames;
  }
  const long allocations = kv::bench::allocations() - before;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_FrameOfFiveHundredShots)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return kv::bench::run_and_compare(argc, argv,
                                    {{"BM_ScanFiveHundredShots/0", "BM_BareScanFiveHundredShots/0", 3.0},
                                     {"BM_ScanFiveHundredShots/1", "BM_BareScanFiveHundredShots/1", 3.0}});
}
