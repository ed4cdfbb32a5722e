#pragma once

#include "engine/routine.h"

namespace kv {
class World;
}

// Brings a bot from the boss-fight screen to the arena screen as a player
// goes there: answers the notices that may stand over the menu, presses the
// bar's arena button and waits until the screen has slid into place. Sets
// `*opened` to false, at once, when the arena's lock keeps it shut.
kv::Routine EnterArena(kv::World& world, bool* opened);
