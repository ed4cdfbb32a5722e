#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The upgrade cards offered between levels; the roster lists them per level
// and the upgrade screen and the shop read the same values.
enum class UpgradeType : std::int32_t { Size = 0, Speed = 1, Life = 2, Weapon = 3, InactiveShots = 4 };

constexpr std::string_view ToString(UpgradeType type) {
  switch (type) {
    case UpgradeType::Size: return "Size";
    case UpgradeType::Speed: return "Speed";
    case UpgradeType::Life: return "Life";
    case UpgradeType::Weapon: return "Weapon";
    case UpgradeType::InactiveShots: return "InactiveShots";
  }
  return "Size";
}

constexpr std::optional<UpgradeType> ParseUpgradeType(std::string_view name) {
  for (int i = 0; i <= 4; ++i)
    if (ToString(static_cast<UpgradeType>(i)) == name) return static_cast<UpgradeType>(i);
  return std::nullopt;
}
