#pragma once

#include "economy/SelectableList.h"
#include "scenes/match_scene.h"

namespace korvane {

// One player's ship list and weapon list, each the other's, with an entry
// per ship and weapon of the content, tied to the player's managers. The
// lists hold the logic only: a panel builder lays them out and decorates
// each entry object, which carries an inactive "Selection" marker and an
// inactive "Locked" layer to draw on (the lists show and hide them).
struct PlayerSelection {
  SelectableList* ships = nullptr;
  SelectableList* weapons = nullptr;
};
PlayerSelection BuildPlayerSelection(kv::World& world, kv::GameObject* parent, const MatchScene& scene, bool isRed);

// The background entries, one per background of the content, under `list`,
// which becomes the BackgroundManager's list.
void BuildBackgroundItems(kv::World& world, kv::GameObject* list, const MatchScene& scene);

}  // namespace korvane
