#pragma once

#include "core/Services.h"

// The online screens of the lobby, answered by its launcher: the online
// modes open the game screen once they have placed the local ship.
class OnlineScreens {
 public:
  virtual ~OnlineScreens() = default;
  virtual void OpenGameScreen() = 0;

  static OnlineScreens* In(const kv::World& world) { return Services::Find<OnlineScreens>(world); }
};
