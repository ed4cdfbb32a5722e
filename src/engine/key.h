#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

// The keys the game reads; front ends map their own codes onto these.
enum class Key : std::uint16_t {
  Unknown = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Left, Right, Up, Down,
  Space, Enter, Escape, Backspace, Delete, Tab, Home, End,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // The Android-style back button (AC Back on a desktop keyboard).
  Back,
  // Game pads by the order they came in (the first two): the left stick or
  // the D-pad pushed to the screen's left or right, and the A and B buttons.
  Pad1Left, Pad1Right, Pad1A, Pad1B,
  Pad2Left, Pad2Right, Pad2A, Pad2B,
  // The pads' left and right shoulder buttons.
  Pad1LeftShoulder, Pad1RightShoulder, Pad2LeftShoulder, Pad2RightShoulder,
  Count
};

// "A", "Left", "Escape", ...; "Unknown" for anything else.
std::string_view key_name(Key key);
// The key of a name as key_name() writes it (case-insensitive); Unknown if none.
Key key_from_name(std::string_view name);

}  // namespace kv
