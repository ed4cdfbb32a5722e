/*
 * Turns tags and names into Team values that can be tested as bits. TeamOfTag serves hitters,
 * TeamOfBody serves registered boxes, and TagTeam keeps the answer of TeamOfTag for one hitter. An
 * unknown hitter gets None, whose value 0 is in no set, while an unknown body gets Other, a bit a
 * set can hold.
 */
#include "core/Team.h"

#include "engine/game_object.h"

Team TeamOfTag(std::string_view tag) {
  if (tag == "Projectile_Player_R") return Team::Red;
  if (tag == "Projectile_Player_B") return Team::Blue;
  if (tag == "Projectile_Boss") return Team::Boss;
  if (tag == "Forced") return Team::Forced;
  return Team::None;
}

Team TeamOfBody(const kv::GameObject& object) {
  if (object.compare_tag("Boss")) return Team::Boss;
  if (object.compare_tag("Player")) {
    // Names must match in full; a "Player" object with another name falls through to Other.
    const std::string& name = object.name();
    if (name == "Player Red") return Team::Red;
    if (name == "Player Blue") return Team::Blue;
    if (name == "Player Red Online(Clone)") return Team::RedOnline;
    if (name == "Player Blue Online(Clone)") return Team::BlueOnline;
  }
  return Team::Other;
}

const char* ToString(Team team) {
  switch (team) {
    case Team::None: return "None";
    case Team::Red: return "Red";
    case Team::Blue: return "Blue";
    case Team::Boss: return "Boss";
    case Team::RedOnline: return "RedOnline";
    case Team::BlueOnline: return "BlueOnline";
    case Team::Barrier: return "Barrier";
    case Team::Brick: return "Brick";
    case Team::Collectable: return "Collectable";
    case Team::Forced: return "Forced";
    case Team::Other: return "Other";
  }
  // Reached by a value that is no single team, such as 3, the bits of Red and Blue together.
  return "?";
}

Team TagTeam::Get(const kv::GameObject& object) const {
  // A separate flag is needed because None is a valid answer too. Once it is set, a new tag on the
  // object goes unnoticed until Set is called.
  if (!known_) {
    team_ = TeamOfTag(object.tag());
    known_ = true;
  }
  return team_;
}
