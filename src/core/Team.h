#pragma once

#include <cstdint>
#include <string_view>

namespace kv {
class GameObject;
}

// The sides of a match. A box in the collision registry belongs to one team,
// a hitter (shot, special attack) hurts on behalf of one team, and a receiver
// keeps the set of teams whose hits it takes. Teams are worked out from tags
// and names once, when something registers or is set up, so the hit path
// compares bits, never strings.
enum class Team : std::uint32_t {
  None = 0,
  Red = 1u << 0,          // Red's ship on this device, and Red's shots
  Blue = 1u << 1,         // Blue's ship on this device, and Blue's shots
  Boss = 1u << 2,         // bosses, companions, their shots and special attacks
  RedOnline = 1u << 3,    // the online Red ship
  BlueOnline = 1u << 4,   // the online Blue ship
  Barrier = 1u << 5,      // a shield of the barrier maker
  Brick = 1u << 6,        // a brick of the brick breaker
  Collectable = 1u << 7,  // bonus lives, discs, tickets
  Forced = 1u << 8,       // a hit the other device reported
  Other = 1u << 9,        // a registered box of none of the above
};

// A set of teams.
using Teams = std::uint32_t;

constexpr Teams Bit(Team team) { return static_cast<Teams>(team); }
constexpr Teams operator|(Team a, Team b) { return Bit(a) | Bit(b); }
constexpr Teams operator|(Teams a, Team b) { return a | Bit(b); }
constexpr bool Has(Teams set, Team team) { return (set & Bit(team)) != 0; }

namespace teams {
inline constexpr Teams kRedShips = Team::Red | Team::RedOnline;
inline constexpr Teams kBlueShips = Team::Blue | Team::BlueOnline;
inline constexpr Teams kShips = kRedShips | kBlueShips;
inline constexpr Teams kOnlineShips = Team::RedOnline | Team::BlueOnline;
// Every team a registered box can have.
inline constexpr Teams kBodies = kShips | Team::Boss | Team::Barrier | Team::Brick | Team::Collectable | Team::Other;
}  // namespace teams

// The team a hitter's tag stands for: "Projectile_Player_R" Red,
// "Projectile_Player_B" Blue, "Projectile_Boss" Boss, "Forced" Forced; any
// other tag None, which nothing accepts.
Team TeamOfTag(std::string_view tag);

// The team of a box registered without one, from its object: tagged "Boss"
// a boss; tagged "Player" and named as one of the ships ("Player Red",
// "Player Blue", or their online copies) that ship; anything else Other.
Team TeamOfBody(const kv::GameObject& object);

// The teams of hitters whose tags a list names.
template <class Tags>
Teams TeamsOfTags(const Tags& tags) {
  Teams set = 0;
  for (const auto& tag : tags) set |= Bit(TeamOfTag(tag));
  return set;
}

const char* ToString(Team team);

// A hitter's team, read from its object's tag at the first question and
// kept; a hitter that changes its tag sets it anew.
class TagTeam {
 public:
  Team Get(const kv::GameObject& object) const;
  void Set(std::string_view tag) {
    team_ = TeamOfTag(tag);
    known_ = true;
  }

 private:
  mutable Team team_ = Team::None;
  mutable bool known_ = false;
};
