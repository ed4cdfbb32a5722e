#pragma once

#include "engine/component.h"

// A player's shot in a two-player boss fight: it cannot hurt the other
// ship, so past the bosses' middle band it fades out and is gone before it
// reaches the other player's edge, where it would only clutter their view.
class ShotFade : public kv::Component {
 public:
  // Distances past the arena's middle line, along the shot's flight: the
  // bosses stand within about 200 units of it.
  static constexpr float kFadeFrom = 220.0f;
  static constexpr float kFadeTo = 420.0f;

  // +1 for a shot climbing in the arena's own plane (Red's), -1 for Blue's.
  float direction = 1.0f;

 protected:
  void late_update() override;
};
