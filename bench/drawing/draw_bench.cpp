// Collecting and sorting the draw list of 2,000 sprites, and drawing them
// with SDL's software renderer, with the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "sprite_field.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/draw_list.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

namespace {

void populate(kv::World& world) { kv::bench::populate_sprite_field(world); }

void BM_CollectAndSort2000Sprites(benchmark::State& state) {
  kv::World world;
  populate(world);
  std::vector<kv::DrawItem> items;
  // An untimed first pass lets the vector grow to its full size, so the count taken next leaves
  // out that growth.
  kv::DrawList::collect(world, items);
  const long before = kv::bench::allocations();
  for (auto _ : state) {
    kv::DrawList::collect(world, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
  // Divided as doubles so that rare allocations still show: 5 over 1000 frames reads 0.005.
  state.counters["allocs/frame"] =
      static_cast<double>(kv::bench::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollectAndSort2000Sprites)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList2000Sprites(benchmark::State& state) {
  kv::World world;
  populate(world);
  // The pointer is dereferenced unchecked, so populate has to run first and leave a Renderer
  // service in the world.
  kv::Renderer& renderer = *world.service<kv::Renderer>();
  kv::DrawList list;
  // Warms up the list's own buffers before the allocations are counted.
  list.build(world, renderer.sprites(), nullptr);
  const long before = kv::bench::allocations();
  for (auto _ : state) {
    list.build(world, renderer.sprites(), nullptr);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
  state.counters["batches"] = static_cast<double>(list.batches().size());
  state.counters["allocs/frame"] =
      static_cast<double>(kv::bench::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildDrawList2000Sprites)->Unit(benchmark::kMicrosecond);

// The whole frame's drawing offscreen: build, submit, rasterise.
void BM_DrawOffscreen2000Sprites(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  // Portrait 9:16, so the widths 540 and 1080 give heights of 960 and 1920.
  const int height = width * 16 / 9;
  kv::World world;
  populate(world);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl_renderer = SDL_CreateSoftwareRenderer(surface);
  {
    // The inner block ends the backend's life before the SDL renderer it was given is destroyed.
    kv::sdl::SdlRenderBackend backend(sdl_renderer, "");
    kv::Renderer& renderer = *world.service<kv::Renderer>();
    const kv::SpriteSource* sprites = renderer.sprites();
    backend.set_atlas(sprites->atlas_pixels(), sprites->atlas_width(), sprites->atlas_height());
    renderer.set_backend(&backend);
    // The first frame is drawn outside the loop, which keeps one-time set-up out of both the time
    // and the allocation count.
    renderer.draw(world);
    const long before = kv::bench::allocations();
    for (auto _ : state) {
      renderer.draw(world);
      // SDL queues draw commands and presenting flushes them, so the rasterising falls inside the
      // timed loop.
      SDL_RenderPresent(sdl_renderer);
    }
    state.counters["geometry calls"] = backend.geometry_calls();
    state.counters["allocs/frame"] =
        static_cast<double>(kv::bench::allocations() - before) / static_cast<double>(state.iterations());
    // The renderer belongs to the world, which outlives this block, so it must let go of the
    // backend before that is destroyed.
    renderer.set_backend(nullptr);
  }
  // The software renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(sdl_renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawOffscreen2000Sprites)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
