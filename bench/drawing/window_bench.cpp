// 2,000 sprites drawn in a real window (vsync off), a whole frame each
// iteration up to the present: our renderer, and beside it the plain SDL
// program of bare_sdl_sprites.cpp drawing the same sprites from the same
// atlas. Real time is the whole frame; CPU time is the main thread's, what
// it costs to build and submit the frame. Run under Xvfb, where SDL draws
// with OpenGL on llvmpipe.
#include <benchmark/benchmark.h>

#include "bare_sdl_sprites.h"
#include "compare.h"
#include "sprite_field.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/canvas.h"
#include "engine/draw_list.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

namespace {

// Owns the SDL window and its renderer. Construction may stop halfway, and renderer then stays
// null, which is how Setup learns that there is nothing to draw on.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string driver;

  explicit Window(int width) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // The height follows from the width in whole numbers: 540 gives 960, and 1080 gives 1920.
    window = SDL_CreateWindow("sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, width * 16 / 9, 0);
    if (window == nullptr) return;
    // SDL_RENDERER_PRESENTVSYNC is left out, since waiting for the display's refresh would hide
    // what a frame costs.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info;
    if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) driver = info.name;
  }
  ~Window() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Clamps each channel and rounds it to the nearest byte, so 0.5 becomes 128 and 1.2 becomes 255.
// The alpha of c is dropped and the result is opaque.
SDL_Color to_bytes(const kv::Color& c) {
  auto q = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {q(c.r), q(c.g), q(c.b), 255};
}

// The bare program's picture of our sprite field: each item of our draw list
// as a source rectangle, a target rectangle, a turning point and an angle.
kv::bench::BareScene scene_of(kv::World& world, const kv::sdl::SdlRenderBackend& backend) {
  // Uses the draw list as the latest draw left it, so Setup draws one frame before it calls this.
  kv::Renderer& renderer = *world.service<kv::Renderer>();
  const kv::SpriteSource* sprites = renderer.sprites();
  kv::bench::BareScene scene;
  scene.field = to_bytes(renderer.clear_color);
  const float scale = backend.scale();
  const SDL_FPoint origin = backend.origin();
  scene.canvas = {origin.x, origin.y, kv::kCanvasWidth * scale, kv::kCanvasHeight * scale};
  for (const kv::DrawItem& item : renderer.draw_list().items()) {
    const auto* sprite = item.drawable->as<kv::SpriteRenderer>();
    // Items that are not sprites, or whose picture the atlas lacks, are left out, so the scene can
    // be shorter than the draw list.
    const kv::SpriteRect* rect = sprite != nullptr ? sprites->find(sprite->sprite, sprite->frame) : nullptr;
    if (rect == nullptr) continue;
    const glm::mat4& m = sprite->transform().local_to_world();
    // World positions are centred with y up, while the window counts from the top left with y
    // down. Half a canvas is added to x, and y is subtracted from half a canvas, so the world's
    // origin lands in the middle of the canvas.
    const float px = origin.x + (m[3].x + kv::kCanvasWidth * 0.5f) * scale;
    const float py = origin.y + (kv::kCanvasHeight * 0.5f - m[3].y) * scale;
    // Window pixels per sprite pixel: 2 units per pixel at a scale of 0.5 makes one window pixel.
    const float k = sprite->units_per_pixel * scale;
    kv::bench::BareSprite s;
    // The uv is a fraction of the atlas. Rounding absorbs float error that a plain cast could turn
    // into a rectangle one pixel off.
    s.source = {static_cast<int>(std::lround(rect->uv_min.x * static_cast<float>(sprites->atlas_width()))),
                static_cast<int>(std::lround(rect->uv_min.y * static_cast<float>(sprites->atlas_height()))), rect->width,
                rect->height};
    // The pivot, measured in window pixels from the target's top left corner. Taking it from px
    // and py below puts the pivot, not the corner, on the object's position.
    s.centre = {rect->pivot.x * k, rect->pivot.y * k};
    s.target = {px - s.centre.x, py - s.centre.y, static_cast<float>(rect->width) * k, static_cast<float>(rect->height) * k};
    // Counter-clockwise with y up is clockwise negative on a y-down screen.
    s.angle = -std::atan2(m[0][1], m[0][0]) * 180.0 / glm::pi<double>();
    scene.sprites.push_back(s);
  }
  return scene;
}

// Members are destroyed in reverse order, so bare and backend, which were given the window's SDL
// renderer, go before the window does. Keep window first.
struct Setup {
  Window window;
  kv::World world;
  std::unique_ptr<kv::sdl::SdlRenderBackend> backend;
  std::unique_ptr<kv::bench::BareSdlSprites> bare;
  kv::bench::BareScene scene;

  explicit Setup(int width) : window(width) {
    // bare stays null on this path, and both benchmarks test it to report the missing window.
    if (window.renderer == nullptr) return;
    kv::bench::populate_sprite_field(world);
    backend = std::make_unique<kv::sdl::SdlRenderBackend>(window.renderer, "");
    kv::Renderer& renderer = *world.service<kv::Renderer>();
    const kv::SpriteSource* sprites = renderer.sprites();
    backend->set_atlas(sprites->atlas_pixels(), sprites->atlas_width(), sprites->atlas_height());
    renderer.set_backend(backend.get());
    // This frame fills the draw list for scene_of and keeps first-frame work out of the timed
    // loops.
    renderer.draw(world);
    SDL_RenderPresent(window.renderer);
    bare = std::make_unique<kv::bench::BareSdlSprites>(window.renderer, sprites->atlas_pixels(),
                                                       sprites->atlas_width(), sprites->atlas_height());
    scene = scene_of(world, *backend);
    // KORVANE_BENCH_PICTURES=dir saves both pictures, to check they match.
    if (const char* dir = std::getenv("KORVANE_BENCH_PICTURES")) {
      // With the variable set to pics and a width of 540, the files are pics/540_ours.bmp and
      // pics/540_bare.bmp. Each is saved before its present, because SDL treats the back buffer as
      // invalid afterwards.
      const std::string prefix = std::string(dir) + "/" + std::to_string(width);
      renderer.draw(world);
      save(prefix + "_ours.bmp");
      SDL_RenderPresent(window.renderer);
      bare->draw(scene);
      save(prefix + "_bare.bmp");
      SDL_RenderPresent(window.renderer);
    }
  }
  void save(const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window.renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shot == nullptr) return;
    if (SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0)
      SDL_SaveBMP(shot, path.c_str());
    SDL_FreeSurface(shot);
  }
  // This body runs before the members are destroyed. The world outlives the backend, so its
  // renderer has to let go of the pointer first.
  ~Setup() {
    if (kv::Renderer* renderer = world.service<kv::Renderer>()) renderer->set_backend(nullptr);
  }
};

// One window per width, kept for all the benchmarks that use it.
Setup& setup(int width) {
  // Google Benchmark may call a function several times while it settles the iteration count, and
  // the map keeps those calls from building the window and field again. A Setup that found no
  // window is kept too and is not retried.
  static std::map<int, std::unique_ptr<Setup>> setups;
  auto& entry = setups[width];
  if (!entry) entry = std::make_unique<Setup>(width);
  return *entry;
}

void BM_WindowFrame(benchmark::State& state) {
  Setup& s = setup(static_cast<int>(state.range(0)));
  if (s.bare == nullptr) {
    state.SkipWithError("no window: run under Xvfb or a desktop");
    return;
  }
  kv::Renderer& renderer = *s.world.service<kv::Renderer>();
  for (auto _ : state) {
    renderer.draw(s.world);
    SDL_RenderPresent(s.window.renderer);
  }
  // Events are handled after the loop, so they add nothing to the timed frames.
  SDL_PumpEvents();
  state.counters["geometry_calls"] = s.backend->geometry_calls();
  state.SetLabel(s.window.driver);
}
// UseRealTime sets the iteration count by the wall clock and adds real_time to the name, which
// main relies on.
BENCHMARK(BM_WindowFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replays the scene recorded in Setup without touching the world, so the timed work is the bare
// drawing and the present alone.
void BM_BareWindowFrame(benchmark::State& state) {
  Setup& s = setup(static_cast<int>(state.range(0)));
  if (s.bare == nullptr) {
    state.SkipWithError("no window: run under Xvfb or a desktop");
    return;
  }
  for (auto _ : state) {
    s.bare->draw(s.scene);
    SDL_RenderPresent(s.window.renderer);
  }
  SDL_PumpEvents();
  state.counters["sprites"] = static_cast<double>(s.scene.sprites.size());
  state.SetLabel(s.window.driver);
}
BENCHMARK(BM_BareWindowFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The names are those Google Benchmark builds from function, width and UseRealTime, so a renamed
// benchmark or a changed width has to be changed here too.
int main(int argc, char** argv) {
  return kv::bench::run_and_compare(argc, argv,
                                    {{"BM_WindowFrame/540/real_time", "BM_BareWindowFrame/540/real_time", 1.2},
                                     {"BM_WindowFrame/1080/real_time", "BM_BareWindowFrame/1080/real_time", 1.2},
                                     {"BM_WindowFrame/540/real_time", "BM_BareWindowFrame/540/real_time", 1.5, "", "", true},
                                     {"BM_WindowFrame/1080/real_time", "BM_BareWindowFrame/1080/real_time", 1.5, "", "", true}});
}
