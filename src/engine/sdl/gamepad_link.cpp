/*
 * Turns SDL controller events into calls on Gamepads, passing Input along with stick moves, button
 * changes and disconnects. From the moment a controller is opened, its joystick instance id keys
 * both the map of open handles and the calls to Gamepads, because that id is what the later events
 * carry. A handle opened on an added event is closed on the removed event or by close_all.
 */
#include "engine/sdl/gamepad_link.h"

#include "engine/input.h"
#include "engine/log.h"

namespace kv::sdl {

void GamepadLink::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // NOTE: the added event names a device index, every later one the
      // joystick's instance id.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (pad == nullptr) {
        log_warn("game pad {} could not be opened: {}", e.cdevice.which, SDL_GetError());
        return;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      // Opening a controller that is already open returns the same handle with its reference count
      // raised; this close gives the extra reference back.
      if (open_.contains(id)) {
        SDL_GameControllerClose(pad);
        return;
      }
      open_[id] = pad;
      pads_.connected(id);
      const char* name = SDL_GameControllerName(pad);
      log_info("game pad connected: {} (player {})", name != nullptr ? name : "unnamed", pads_.slot_of(id) + 1);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = open_.find(e.cdevice.which);
      // A pad that could not be opened has no entry, so its removal stops here and never reaches
      // Gamepads.
      if (it == open_.end()) return;
      SDL_GameControllerClose(it->second);
      open_.erase(it);
      pads_.disconnected(e.cdevice.which, input);
      log_info("game pad disconnected");
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      // The raw axis runs from -32768 to 32767, so 16384 becomes about 0.5.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        pads_.stick(e.caxis.which, static_cast<float>(e.caxis.value) / 32767.0f, input);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: pads_.button(e.cbutton.which, Gamepads::Button::A, down, input); break;
        case SDL_CONTROLLER_BUTTON_B: pads_.button(e.cbutton.which, Gamepads::Button::B, down, input); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          pads_.button(e.cbutton.which, Gamepads::Button::LeftShoulder, down, input);
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          pads_.button(e.cbutton.which, Gamepads::Button::RightShoulder, down, input);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          pads_.button(e.cbutton.which, Gamepads::Button::DpadLeft, down, input);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          pads_.button(e.cbutton.which, Gamepads::Button::DpadRight, down, input);
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

// Clearing the map lets the destructor run after an explicit call without closing a handle twice.
void GamepadLink::close_all() {
  for (const auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  open_.clear();
}

}  // namespace kv::sdl
