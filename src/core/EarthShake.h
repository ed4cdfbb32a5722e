#pragma once

#include "engine/scene_singleton.h"

// Shakes the object it sits on (the playground) for a second after a boss
// dies or a special attack explodes.
class EarthShake : public kv::SceneSingleton<EarthShake> {
 public:
  float earthshakeLength = 0.0f;
  // The angle the playground rests at: 180 on the joining device of an
  // online match, whose playground is turned half a turn.
  float restAngle = 0.0f;

  void StartEarthShake();

 protected:
  void update() override;
};
