#pragma once

#include "engine/input.h"

// Holds a ship's movement button for `direction` (+1 towards the arena's
// +x, -1 towards -x, 0 none) through the real buttons, releasing the one
// held before; `held` remembers it between calls.
inline void HoldMoveButton(kv::Input& input, bool isRed, int& held, int direction) {
  if (held == direction) return;
  // Blue faces down: its right button moves it towards the arena's -x.
  const char* plus = isRed ? "Red Right" : "Blue Left";
  const char* minus = isRed ? "Red Left" : "Blue Right";
  if (held == 1) input.hold_button(plus, false);
  if (held == -1) input.hold_button(minus, false);
  if (direction == 1) input.hold_button(plus, true);
  if (direction == -1) input.hold_button(minus, true);
  held = direction;
}
