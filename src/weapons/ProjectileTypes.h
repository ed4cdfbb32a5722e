/*
 * Names the owners, movements and effects of a shot and turns the first two into text.
 * ParseProjectileMovement goes the other way by comparing a name with the ToString of each
 * movement, so the spelling lives in one place.
 */
#pragma once

#include <cstdint>
#include <string_view>

// These values travel between devices and into object names: never renumber.
enum class ProjectileOwner : std::int32_t { PlayerRed = 0, PlayerBlue = 1, Boss = 2 };
enum class ProjectileMovement : std::int32_t { Central = 0, Forward = 1, Spiral = 2, JoinedSpiral = 3 };
enum class ProjectileEffect : std::int32_t { Normal = 0, Freeze = 1 };

constexpr std::string_view ToString(ProjectileOwner owner) {
  switch (owner) {
    case ProjectileOwner::PlayerRed: return "PlayerRed";
    case ProjectileOwner::PlayerBlue: return "PlayerBlue";
    case ProjectileOwner::Boss: return "Boss";
  }
  // Reached only by a number outside the enum, such as a cast from foreign data.
  return "Boss";
}

constexpr std::string_view ToString(ProjectileMovement movement) {
  switch (movement) {
    case ProjectileMovement::Central: return "Central";
    case ProjectileMovement::Forward: return "Forward";
    case ProjectileMovement::Spiral: return "Spiral";
    case ProjectileMovement::JoinedSpiral: return "JoinedSpiral";
  }
  return "Forward";
}

// The movement kind of this name; false when there is none (content files).
constexpr bool ParseProjectileMovement(std::string_view name, ProjectileMovement& out) {
  // The bound is the value of JoinedSpiral. A movement added after it needs a higher bound, or its
  // name will not parse.
  for (int i = 0; i <= 3; ++i) {
    if (ToString(static_cast<ProjectileMovement>(i)) == name) {
      out = static_cast<ProjectileMovement>(i);
      return true;
    }
  }
  return false;
}
