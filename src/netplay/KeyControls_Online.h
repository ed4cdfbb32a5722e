#pragma once

#include "engine/component.h"

// The keyboard of an online match: each device steers only its own ship,
// which its player always sees at the bottom, so the keys of the bottom
// player (Red's keys of the shared keyboard) move it and, in versus, fire
// its two hands.
class KeyControls_Online : public kv::Component {
 protected:
  void update() override;
};
