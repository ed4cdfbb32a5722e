/*
 * Converts between Key values and their names through one table, indexed directly for key_name()
 * and searched in order for key_from_name().
 */
#include "engine/key.h"

#include <array>
#include <cctype>

namespace kv {

namespace {

// The order must match the Key enum, since the position is the key's value. A new key needs its
// name at the same place, or later names shift.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Left", "Right", "Up",
    "Down", "Space", "Enter", "Escape", "Backspace", "Delete", "Tab", "Home", "End", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "F11", "F12", "Back", "Pad1Left", "Pad1Right", "Pad1A", "Pad1B", "Pad2Left", "Pad2Right", "Pad2A",
    "Pad2B", "Pad1LeftShoulder", "Pad1RightShoulder", "Pad2LeftShoulder", "Pad2RightShoulder"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because std::tolower is undefined for negative char values.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string_view key_name(Key key) {
  const auto i = static_cast<std::size_t>(key);
  // Values outside the table, such as Key::Count, read as "Unknown".
  return i < kNames.size() ? kNames[i] : kNames[0];
}

Key key_from_name(std::string_view name) {
  // Entry 0 can be skipped, as "Unknown" ends in the same result.
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (equal_ignoring_case(kNames[i], name)) return static_cast<Key>(i);
  return Key::Unknown;
}

}  // namespace kv
