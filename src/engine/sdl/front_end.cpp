/*
 * Runs a game world in an SDL window, or draws it once into a PNG without one. The window path
 * starts SDL's subsystems, then repeats one cycle until told to stop: poll events into Input, step
 * the world, bring the atlas up to date, draw through the backend, present. Both paths attach a
 * backend that lives in an inner block to the world's Renderer and detach it before that block
 * ends, so the backend is gone before its SDL renderer is destroyed. Teardown runs from the users
 * of a subsystem to the subsystem itself.
 */
#include "engine/sdl/front_end.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/device_service.h"
#include "engine/draw_list.h"
#include "engine/input.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/gamepad_link.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/world.h"

namespace kv::sdl {

namespace {

// Letters, digits 1 to 9 and function keys are mapped by offset, so Key must list each of these
// runs consecutively and in SDL's order: SDL_SCANCODE_D is 3 past A and becomes Key::A + 3.
// Scancodes name physical positions, so the result does not follow the keyboard layout.
Key map_scancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL places 0 after 9, outside the run that starts at 1, so it needs a case of its own.
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_AC_BACK: return Key::Back;
    default: return Key::Unknown;
  }
}

// Uploads the sprite atlas whenever the renderer's source changes.
void sync_atlas(const Renderer& renderer, RenderBackend& backend, std::uint64_t& uploaded) {
  const SpriteSource* sprites = renderer.sprites();
  // A missing source counts as version 0, which is also the callers' starting value, so nothing is
  // uploaded until a source with another version appears. Going from version 3 to no source
  // records 0 and leaves the backend's atlas as it was.
  const std::uint64_t version = sprites != nullptr ? sprites->version() : 0;
  if (version == uploaded) return;
  uploaded = version;
  if (sprites != nullptr) backend.set_atlas(sprites->atlas_pixels(), sprites->atlas_width(), sprites->atlas_height());
}

// Reads back what has been drawn so far, so it has to run before SDL_RenderPresent, after which
// the back buffer's content is undefined. The size comes from the renderer's output in pixels,
// which can exceed the window size on a high-DPI display. The error pointer may be null.
bool save_png(SDL_Renderer* renderer, const std::string& path, std::string* error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (shot == nullptr) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  if (ok) ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok && error != nullptr) *error = std::string("could not write ") + path + ": " + SDL_GetError();
  SDL_FreeSurface(shot);
  return ok;
}

// The font the options name, else the world's settings, else a system font.
std::string font_for(World& world, const std::string& preferred) {
  // A preferred font that cannot be found falls through to find_font's own defaults; the world's
  // settings are not consulted in that case.
  if (!preferred.empty()) return find_font(preferred);
  if (const SettingsService* s = world.service<SettingsService>()) return find_font(s->settings().font);
  return find_font();
}

// Keeps SDL, SDL_ttf and the backend's textures in the right order of release.
struct SdlSession {
  // Set only when TTF_Init succeeded, so TTF_Quit runs just for a matching start. The session is
  // declared ahead of the block holding the backend and is therefore destroyed after it.
  bool ttf = false;
  ~SdlSession() {
    if (ttf) TTF_Quit();
  }
};

}  // namespace

// Returns 0 after a normal end, and 1 when video, the window or the renderer cannot be created or
// the requested screenshot fails. Missing rumble, game pads or SDL_ttf do not stop the run.
int run_window(World& world, const WindowOptions& options) {
  // Nearest-pixel sampling; SDL reads this hint when a texture is created, so it is set before any
  // exist.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Turns off SDL's synthetic events in both directions, so one press does not arrive as both a
  // mouse click and a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "korvane: could not start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SdlSession session;
  session.ttf = TTF_Init() == 0;

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (window == nullptr) {
    std::fprintf(stderr, "korvane: could not open a window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  Uint32 renderer_flags = SDL_RENDERER_ACCELERATED | (options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
  SDL_Renderer* sdl_renderer = SDL_CreateRenderer(window, -1, renderer_flags);
  // The second attempt accepts software rendering and drops the vsync request.
  if (sdl_renderer == nullptr) sdl_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl_renderer == nullptr) {
    std::fprintf(stderr, "korvane: could not create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  // SDL may start with text input enabled on desktops; the loop turns it on when the input asks
  // for it.
  SDL_StopTextInput();

  // Rumble for the device's vibration, when a rumble device exists.
  SDL_Haptic* haptic = nullptr;
  DeviceService* device = world.service<DeviceService>();
  // Haptics start only if the world has a DeviceService, so a non-null haptic below implies a
  // non-null device.
  const bool haptic_subsystem = device != nullptr && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (haptic_subsystem) {
    if (SDL_NumHaptics() > 0) haptic = SDL_HapticOpen(0);
    // A device that opens but cannot rumble is closed again and no handler is installed.
    if (haptic != nullptr && SDL_HapticRumbleInit(haptic) != 0) {
      SDL_HapticClose(haptic);
      haptic = nullptr;
    }
    if (haptic != nullptr)
      device->device().set_vibrate_handler([haptic](int milliseconds) {
        if (milliseconds > 0) SDL_HapticRumblePlay(haptic, 0.75f, static_cast<Uint32>(milliseconds));
      });
  }


  // Game pads through SDL's game-controller layer; without it the game
  // runs on keys and touches alone.
  const bool pads_subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  GamepadLink pads;

  int exit_code = 0;
  {
    auto backend = std::make_unique<SdlRenderBackend>(sdl_renderer, font_for(world, options.font_path));
    Renderer& renderer = Renderer::ensure(world);
    Input& input = Input::ensure(world);
    renderer.set_backend(backend.get());
    std::uint64_t atlas_version = 0;
    bool fullscreen = options.fullscreen;
    bool text_input = false;
    bool mouse_down = false;
    long long frame = 0;
    auto last = std::chrono::steady_clock::now();
    bool running = true;
    while (running) {
      SDL_Event e;
      int win_w = 1, win_h = 1;
      // Read every frame because the window can be resized. These are window units, the same as
      // mouse coordinates, not renderer pixels.
      SDL_GetWindowSize(window, &win_w, &win_h);
      auto canvas_point = [&](float x, float y) {
        const SDL_FPoint p = SdlRenderBackend::to_canvas(x, y, win_w, win_h);
        return glm::vec2(p.x, p.y);
      };
      while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
          case SDL_QUIT: running = false; break;
          case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && e.key.repeat == 0) {
              fullscreen = !fullscreen;
              SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            // Auto-repeat is dropped so that a held key counts as one press; Backspace during text
            // entry is the exception.
            if (e.key.repeat == 0) input.queue_key_down(map_scancode(e.key.keysym.scancode));
            else if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE && input.wants_text_input())
              input.queue_key_down(Key::Backspace);  // held backspace keeps deleting
            break;
          case SDL_KEYUP: input.queue_key_up(map_scancode(e.key.keysym.scancode)); break;
          case SDL_TEXTINPUT: input.queue_text(e.text.text); break;
          case SDL_CONTROLLERDEVICEADDED:
          case SDL_CONTROLLERDEVICEREMOVED:
          case SDL_CONTROLLERAXISMOTION:
          case SDL_CONTROLLERBUTTONDOWN:
          case SDL_CONTROLLERBUTTONUP:
            // Pads already plugged in at startup also arrive as added events, so no separate scan
            // is needed.
            if (pads_subsystem) pads.handle(e, input);
            break;
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
              mouse_down = true;
              input.queue_touch_down(0, canvas_point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
          case SDL_MOUSEMOTION:
            // Motion counts as a drag only between a left press and its release; hovering queues
            // nothing.
            if (mouse_down && e.motion.which != SDL_TOUCH_MOUSEID)
              input.queue_touch_move(0, canvas_point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
          case SDL_MOUSEBUTTONUP:
            if (mouse_down && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
              mouse_down = false;
              input.queue_touch_up(0, canvas_point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
          case SDL_FINGERDOWN:
          case SDL_FINGERMOTION:
          case SDL_FINGERUP: {
            // Finger ids are 64-bit; touch 0 is the mouse, fingers count from 1.
            const int id = 1 + static_cast<int>(static_cast<Uint64>(e.tfinger.fingerId) % 1000000u);
            // SDL reports finger positions as fractions of the window, so x = 0.25 in a window
            // 1280 wide becomes 320 before the canvas conversion.
            const glm::vec2 p = canvas_point(e.tfinger.x * static_cast<float>(win_w), e.tfinger.y * static_cast<float>(win_h));
            if (e.type == SDL_FINGERDOWN) input.queue_touch_down(id, p);
            else if (e.type == SDL_FINGERMOTION) input.queue_touch_move(id, p);
            else input.queue_touch_up(id, p);
            break;
          }
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
              input.queue_cancel_touches();
              // Clearing the flag keeps the later button release from ending a touch that was
              // already cancelled.
              mouse_down = false;
            }
            break;
          default: break;
        }
      }
      // Closing the window skips the step, the drawing and the screenshot of this cycle.
      if (!running) break;

      const auto now = std::chrono::steady_clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      // A fixed step replaces the measured time, so the world advances equally per frame however
      // long frames take.
      if (options.fixed_dt > 0) dt = options.fixed_dt;
      world.step(dt);
      ++frame;

      // Compared after the step, so a change made during it takes effect before the next poll; SDL
      // is called only when the state flips.
      if (input.wants_text_input() != text_input) {
        text_input = input.wants_text_input();
        if (text_input) SDL_StartTextInput();
        else SDL_StopTextInput();
      }
      sync_atlas(renderer, *backend, atlas_version);
      renderer.draw(world);
      const bool quit = world.quit_requested() || (device != nullptr && device->device().quit_requested());
      // The counter has already been raised, so frames = 3 ends with the third frame drawn; 0 or
      // less sets no limit. A quit request from the game still gets its frame drawn, captured and
      // presented.
      const bool last_frame = (options.frames > 0 && frame >= options.frames) || quit;
      if (last_frame && !options.screenshot.empty()) {
        std::string error;
        if (!save_png(sdl_renderer, options.screenshot, &error)) {
          std::fprintf(stderr, "korvane: screenshot failed: %s\n", error.c_str());
          exit_code = 1;
        }
      }
      SDL_RenderPresent(sdl_renderer);
      if (last_frame) running = false;
    }
    // The Renderer is obtained from the world and must not keep a pointer to the backend destroyed
    // at the end of this block.
    renderer.set_backend(nullptr);
  }
  pads.close_all();
  if (pads_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (haptic != nullptr) {
    // The handler captured the haptic pointer, so it is removed before the device closes.
    device->device().set_vibrate_handler({});
    SDL_HapticClose(haptic);
  }
  if (haptic_subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_DestroyRenderer(sdl_renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return exit_code;
}

// Draws the world as it stands, without stepping it, into a surface in memory; no window is
// opened. Returns false with the reason in error, which may be null.
bool render_offscreen(World& world, const std::string& png_path, const OffscreenOptions& options,
                      std::string* error) {
  SdlSession session;
  session.ttf = TTF_Init() == 0;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    if (error != nullptr) *error = std::string("could not create a surface: ") + SDL_GetError();
    return false;
  }
  SDL_Renderer* sdl_renderer = SDL_CreateSoftwareRenderer(surface);
  if (sdl_renderer == nullptr) {
    if (error != nullptr) *error = std::string("could not create a software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return false;
  }
  bool ok = true;
  {
    SdlRenderBackend backend(sdl_renderer, font_for(world, options.font_path));
    Renderer& renderer = Renderer::ensure(world);
    // Remembered and restored below, so a backend that was already attached carries on after the
    // capture.
    RenderBackend* previous = renderer.backend();
    renderer.set_backend(&backend);
    std::uint64_t atlas_version = 0;
    sync_atlas(renderer, backend, atlas_version);
    renderer.draw(world);
    // Flushes SDL's queued draw commands into the surface, which must happen before it is saved.
    SDL_RenderPresent(sdl_renderer);
    renderer.set_backend(previous);
    if (IMG_SavePNG(surface, png_path.c_str()) != 0) {
      ok = false;
      if (error != nullptr) *error = "could not write " + png_path + ": " + IMG_GetError();
    }
  }
  SDL_DestroyRenderer(sdl_renderer);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace kv::sdl
