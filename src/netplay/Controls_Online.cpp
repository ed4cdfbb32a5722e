/*
 * Passes left and right button input to one assigned ship and drops it while there is none.
 */
#include "netplay/Controls_Online.h"

#include "engine/game_object.h"
#include "netplay/Player_Online.h"

void Controls_Online::MoveRight(bool action) {
  if (Player_Online* ship = controlledPlayer.get()) ship->MoveRight(action);
}

void Controls_Online::MoveLeft(bool action) {
  if (Player_Online* ship = controlledPlayer.get()) ship->MoveLeft(action);
}

// Activates each relay's object as it binds the ship; null entries are skipped.
void Controls_Online::Assign(std::initializer_list<Controls_Online*> relays, Player_Online* ship) {
  for (Controls_Online* relay : relays)
    if (relay != nullptr) {
      relay->game_object().set_active(true);
      relay->controlledPlayer = ship;
    }
}
