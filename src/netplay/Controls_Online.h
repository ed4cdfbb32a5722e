#pragma once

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
};
