#pragma once

#include "engine/key.h"

// Every key the game binds, in one place (keys are scancodes: the same spot
// on every keyboard layout). Red and Blue share one keyboard: Red on the
// arrows and on A/D, Blue on J/L. Blue faces down, so its right is the
// screen's left: J moves it left on screen.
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

// The menu's keys. Left/Right also steer Red, so they move the carousel
// only while no match runs; 1-5 are the bottom bar's buttons in order.
enum class MenuAction { Previous, Next, Screen };
struct MenuBinding {
  kv::Key key;
  MenuAction action;
  int screen;  // for MenuAction::Screen
};
inline constexpr MenuBinding kMenu[] = {
    {kv::Key::Left, MenuAction::Previous, 0}, {kv::Key::A, MenuAction::Previous, 0},
    {kv::Key::Right, MenuAction::Next, 0},    {kv::Key::D, MenuAction::Next, 0},
    {kv::Key::Num1, MenuAction::Screen, 0},   {kv::Key::Num2, MenuAction::Screen, 1},
    {kv::Key::Num3, MenuAction::Screen, 2},   {kv::Key::Num4, MenuAction::Screen, 3},
    {kv::Key::Num5, MenuAction::Screen, 4},
};

}  // namespace keys
