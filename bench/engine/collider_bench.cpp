// The collision scan on the engine alone: 500 shot objects with box
// colliders against a registry of 8 collider refs, each with its team, the
// hit delivered through get_component. What the engine costs beneath the
// game's scan, beside the bare loop of the same arena.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "engine/box_collider.h"
#include "engine/world.h"

namespace {

enum class Team { Boss, Red, Blue };

class Body : public kv::Component {
 public:
  int hits = 0;
};

class Shot : public kv::Component {
 public:
  kv::BoxCollider* coll = nullptr;
  Team team = Team::Red;
};

void BM_EngineScanFiveHundredShots(benchmark::State& state) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::GameObject* arena = world.create_object("Arena");
  std::vector<std::pair<kv::Ref<kv::BoxCollider>, Team>> registry;
  for (int i = 0; i < 8; ++i) {
    kv::GameObject* body = world.create_object("Body", arena);
    body->transform().set_local_position({-420.0f + 120.0f * static_cast<float>(i), i < 6 ? 0.0f : -650.0f, 0.0f});
    auto* box = body->add_component<kv::BoxCollider>();
    box->set_size({140.0f, 120.0f});
    body->add_component<Body>();
    registry.emplace_back(box, i < 6 ? Team::Boss : (i == 6 ? Team::Red : Team::Blue));
  }
  std::vector<Shot*> shots;
  for (int i = 0; i < 500; ++i) {
    kv::GameObject* object = world.create_object("Shot", arena);
    object->transform().set_local_position(
        {-500.0f + 40.0f * static_cast<float>(i % 25), -300.0f + 60.0f * static_cast<float>(i / 25), 0.0f});
    object->transform().set_local_scale(5.0f);
    auto* box = object->add_component<kv::BoxCollider>();
    box->set_size({4.0f, 5.0f});
    auto* shot = object->add_component<Shot>();
    shot->coll = box;
    shot->team = state.range(0) == 0 ? Team::Red : Team::Boss;
    shots.push_back(shot);
  }
  world.step(1.0f / 60.0f);
  for (auto _ : state) {
    for (Shot* shot : shots) {
      const kv::Bounds own = shot->coll->bounds();
      for (const auto& [ref, team] : registry) {
        kv::BoxCollider* entry = ref.get();
        if (entry == nullptr || team == shot->team) continue;
        if (!own.intersects(entry->bounds())) continue;
        if (Body* body = entry->get_component<Body>()) ++body->hits;
        benchmark::ClobberMemory();
      }
    }
  }
}
// Argument 0: Red's shots; 1: boss shots.
BENCHMARK(BM_EngineScanFiveHundredShots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
