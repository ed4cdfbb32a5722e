#pragma once

#include <initializer_list>

#include "engine/component.h"
#include "engine/ref.h"

class Player_Online;

// One on-screen movement button of an online match: it steers the local
// ship that the mode assigned to it, or nothing.
class Controls_Online : public kv::Component {
 public:
  kv::Ref<Player_Online> controlledPlayer;

  void MoveRight(bool action);
  void MoveLeft(bool action);

  // Shows the relays of the local colour and gives them its ship.
  static void Assign(std::initializer_list<Controls_Online*> relays, Player_Online* ship);
};
