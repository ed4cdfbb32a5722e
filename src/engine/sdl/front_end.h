#pragma once

#include <string>

namespace kv {
class World;
}

namespace kv::sdl {

struct WindowOptions {
  std::string title = "Korvane";
  int width = 540;   // window pixels; the 1080 x 1920 canvas is letterboxed into it
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  // Stop after this many frames (0: run until the window closes, or the world
  // or its device asks to quit).
  long long frames = 0;
  // Fixed frame time in seconds (0: the real frame time).
  float fixed_dt = 0.0f;
  // Written from the last frame (PNG) when not empty.
  std::string screenshot;
  // A TTF file or a fontconfig family; empty takes the world's settings
  // ("font"), and when that is empty too a system font.
  std::string font_path;
};

// Opens the window and runs the world's frame loop: events to Input, step,
// draw, present. F11 toggles fullscreen. When the world has a DeviceService
// and a rumble device exists, the device's vibration rumbles it. Returns 0, or 1 when SDL could not
// start (the reason on stderr) or the screenshot could not be written.
int run_window(World& world, const WindowOptions& options);

struct OffscreenOptions {
  int width = 1080;   // pixels of the image; the canvas is fitted into it
  int height = 1920;
  std::string font_path;  // as in WindowOptions
};

// Draws the world's current frame with a software renderer (no display
// needed) and writes it as a PNG. False with a reason in *error on failure.
bool render_offscreen(World& world, const std::string& png_path, const OffscreenOptions& options = {},
                      std::string* error = nullptr);

}  // namespace kv::sdl
