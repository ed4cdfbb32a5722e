#pragma once

#include "engine/component.h"
#include "engine/ref.h"

class PlayerEffects;

// One flyable ship body under a player: its collider before the size level
// and the effects that fade and flash its sprites.
class Spaceship : public kv::Component {
 public:
  int id = 1;
  float offsetWidth = 0.0f;
  float offsetHeight = 0.0f;
  float colliderX = 120.0f;
  float colliderY = 100.0f;
  kv::Ref<PlayerEffects> playerEffects;  // taken from this object when unset

 protected:
  void awake() override;
};
