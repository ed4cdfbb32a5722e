#pragma once

#include <map>

#include <SDL.h>

#include "engine/gamepads.h"

namespace kv {
class Input;
}

namespace kv::sdl {

// SDL's game controllers as the game's pad keys: opens each controller SDL
// reports, closes it when it leaves, and passes the left stick, the D-pad
// and the A and B buttons on to Gamepads. Needs SDL_INIT_GAMECONTROLLER.
class GamepadLink {
 public:
  GamepadLink() = default;
  GamepadLink(const GamepadLink&) = delete;
  GamepadLink& operator=(const GamepadLink&) = delete;
  ~GamepadLink() { close_all(); }

  // Takes the controller events of SDL_PollEvent; ignores any other.
  void handle(const SDL_Event& e, Input& input);
  void close_all();

  const Gamepads& pads() const { return pads_; }

 private:
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  Gamepads pads_;
};

}  // namespace kv::sdl
