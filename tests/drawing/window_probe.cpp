// Opens the placeholder scene in a real window (or offscreen) for a few
// frames and writes a screenshot: the visual test runs it under Xvfb.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "placeholder_scene.h"

int main(int argc, char** argv) {
  std::string screenshot;
  long long frames = 30;
  bool offscreen = false;
  for (int i = 1; i < argc; ++i) {
    // A flag that needs a value but comes last fails the i + 1 test and ends in the usage message
    // with exit code 2. The ++i consumes the value, so it is not read as a flag itself.
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoll(argv[++i]);
    else if (std::strcmp(argv[i], "--offscreen") == 0) offscreen = true;
    else {
      std::fprintf(stderr, "usage: %s --screenshot FILE.png [--frames N] [--offscreen]\n", argv[0]);
      return 2;
    }
  }
  kv::World world;
  // Registration comes first because the load finds the builder by its index.
  world.register_scene(0, kv::build_placeholder_scene);
  world.load_scene_now(0);
  if (offscreen) {
    // Steps by hand before a single picture is drawn: the default 30 frames amount to half a
    // second of game time.
    for (long long f = 0; f < frames; ++f) world.step(1.0f / 60.0f);
    std::string error;
    if (!kv::sdl::render_offscreen(world, screenshot, {}, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  kv::sdl::WindowOptions options;
  options.frames = frames;
  options.screenshot = screenshot;
  options.vsync = false;
  // The same step length as in the offscreen loop.
  options.fixed_dt = 1.0f / 60.0f;
  return kv::sdl::run_window(world, options);
}
