#pragma once

#include <array>

#include "engine/key.h"

// Every key the game binds, in one place (keys are scancodes: the same spot
// on every keyboard layout). Red and Blue share one keyboard: Red on the
// arrows and on A/D, Blue on J/L. Blue faces down, so its right is the
// screen's left: J moves it left on screen. Escape is the device's back key
// (kv::Input::back_pressed).
namespace keys {

struct ShipBinding {
  kv::Key right;
  kv::Key left;
  bool isRed;
};
inline constexpr ShipBinding kShips[] = {
    {kv::Key::Right, kv::Key::Left, true},
    {kv::Key::D, kv::Key::A, true},
    {kv::Key::J, kv::Key::L, false},
};

// The menu carousel. Red's keys move to the neighbouring screen; a match
// hides the menu, so they steer only Red there. 1-5 are the bottom bar's
// buttons in order.
inline constexpr kv::Key kPreviousScreen[] = {kv::Key::Left, kv::Key::A};
inline constexpr kv::Key kNextScreen[] = {kv::Key::Right, kv::Key::D};
inline constexpr std::array<kv::Key, 5> kBottomBar = {kv::Key::Num1, kv::Key::Num2, kv::Key::Num3, kv::Key::Num4,
                                                      kv::Key::Num5};

// The sandbox (--sandbox): the practice target fires, the collision boxes show.
inline constexpr kv::Key kSandboxFire = kv::Key::Space;
inline constexpr kv::Key kSandboxBoxes = kv::Key::B;

}  // namespace keys
