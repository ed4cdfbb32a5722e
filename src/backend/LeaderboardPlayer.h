/*
 * Declares the row component: Setup writes an entry into the widgets, and SetColor tints the
 * partner icons separately.
 */
#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/ref.h"
#include "engine/text.h"

// Setup takes the entry by reference, so the full type is needed only in the source file.
struct LeaderboardEntry;

// One row of a leaderboard.
class LeaderboardPlayer : public kv::Component {
 public:
  kv::Ref<kv::GameObject> solo, duo;
  kv::Ref<kv::Text> place_Text, name_Text, tickets_Text;
  kv::Ref<kv::GameObject> yourOutline;
  std::vector<kv::Ref<kv::Image>> partner1_Icons, partner2_Icons;

  void Setup(const LeaderboardEntry& entry);
  void SetColor(const kv::Color& first, const kv::Color& second);
};
