#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Which special attack a shooting-sequence entry places. The values are
// stored in content files by name and never renumbered.
enum class SpecialAttack : std::int32_t { Column = 0, Circle = 1, CrossL = 2, CrossR = 3, Cross = 4, CrossM = 5 };

constexpr std::string_view ToString(SpecialAttack attack) {
  switch (attack) {
    case SpecialAttack::Column: return "Column";
    case SpecialAttack::Circle: return "Circle";
    case SpecialAttack::CrossL: return "CrossL";
    case SpecialAttack::CrossR: return "CrossR";
    case SpecialAttack::Cross: return "Cross";
    case SpecialAttack::CrossM: return "CrossM";
  }
  return "Column";
}

constexpr std::optional<SpecialAttack> ParseSpecialAttack(std::string_view name) {
  for (int i = 0; i <= 5; ++i)
    if (ToString(static_cast<SpecialAttack>(i)) == name) return static_cast<SpecialAttack>(i);
  return std::nullopt;
}
