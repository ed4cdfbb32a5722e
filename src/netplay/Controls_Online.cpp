#include "netplay/Controls_Online.h"

#include "netplay/Player_Online.h"

void Controls_Online::MoveRight(bool action) {
  if (Player_Online* ship = controlledPlayer.get()) ship->MoveRight(action);
}

void Controls_Online::MoveLeft(bool action) {
  if (Player_Online* ship = controlledPlayer.get()) ship->MoveLeft(action);
}
