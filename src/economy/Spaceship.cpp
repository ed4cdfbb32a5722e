/*
 * On waking, looks up PlayerEffects on its own object unless one is assigned.
 */
#include "economy/Spaceship.h"

#include "engine/game_object.h"
#include "players/PlayerEffects.h"

void Spaceship::awake() {
  if (!playerEffects) playerEffects = get_component<PlayerEffects>();
}
