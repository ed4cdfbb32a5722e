#pragma once

#include <array>
#include <iterator>

#include "engine/input.h"
#include "engine/key.h"

// Every key and game-pad control the game binds, in one place (keys are
// scancodes: the same spot on every keyboard layout). Red and Blue share one
// keyboard: Red on the arrows and on A/D, Blue on J/L; the first pad steers
// Red and the second Blue (stick or D-pad, as the front end reports them).
// Blue faces down, so its right is the screen's left: J, or the second pad
// pushed left, moves it left on screen. Escape and a pad's B are the back
// key, Enter and a pad's A confirm (kv::Input::back_pressed, confirm_pressed).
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
    {kv::Key::Pad1Right, kv::Key::Pad1Left, true},
    {kv::Key::Pad2Left, kv::Key::Pad2Right, false},
};

inline constexpr kv::Key kConfirm[] = {kv::Key::Enter, kv::Key::Pad1A, kv::Key::Pad2A};
inline constexpr kv::Key kBack[] = {kv::Key::Escape, kv::Key::Back, kv::Key::Pad1B, kv::Key::Pad2B};
// READY of the selection before a match: Enter for whoever shares the
// keyboard, a pad's A for its own player only.
inline constexpr kv::Key kReadyRed[] = {kv::Key::Enter, kv::Key::Pad1A};
inline constexpr kv::Key kReadyBlue[] = {kv::Key::Enter, kv::Key::Pad2A};

// Gives the input the confirm and back keys above.
inline void ApplyMenuKeys(kv::Input& input) {
  input.set_confirm_keys({std::begin(kConfirm), std::end(kConfirm)});
  input.set_back_keys({std::begin(kBack), std::end(kBack)});
}

// The versus shoot buttons: Red's left and right hand on Q/E and on Up/Down
// beside the arrows, Blue's on U/O, and on each player's pad the shoulder
// buttons. Like its moves, Blue's keys follow the screen: U, or the second
// pad's left shoulder, fires the button on the screen's left, which is
// Blue's right.
struct ShootBinding {
  kv::Key key;
  bool isRed;
  bool isLeft;
};
inline constexpr ShootBinding kVersusShoot[] = {
    {kv::Key::Q, true, true},  {kv::Key::E, true, false},   {kv::Key::Up, true, true},
    {kv::Key::Down, true, false}, {kv::Key::U, false, false}, {kv::Key::O, false, true},
    {kv::Key::Pad1LeftShoulder, true, true},   {kv::Key::Pad1RightShoulder, true, false},
    {kv::Key::Pad2LeftShoulder, false, false}, {kv::Key::Pad2RightShoulder, false, true},
};

// The menu carousel. Red's keys move to the neighbouring screen; a match
// hides the menu, so they steer only Red there. 1-5 are the bottom bar's
// buttons in order.
inline constexpr kv::Key kPreviousScreen[] = {kv::Key::Left, kv::Key::A, kv::Key::Pad1Left};
inline constexpr kv::Key kNextScreen[] = {kv::Key::Right, kv::Key::D, kv::Key::Pad1Right};
inline constexpr std::array<kv::Key, 5> kBottomBar = {kv::Key::Num1, kv::Key::Num2, kv::Key::Num3, kv::Key::Num4,
                                                      kv::Key::Num5};

// The sandbox (--sandbox): the practice target fires, the collision boxes show.
inline constexpr kv::Key kSandboxFire = kv::Key::Space;
inline constexpr kv::Key kSandboxBoxes = kv::Key::B;

}  // namespace keys
