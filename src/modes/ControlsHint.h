#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

class BossFightManager;

// A one-line hint of the movement keys on each player's half, on a new
// player's first match only, while its first level runs.
class ControlsHint : public kv::Component {
 public:
  kv::Ref<kv::GameObject> red;   // "←/→ or A/D"
  kv::Ref<kv::GameObject> blue;  // "J/L", turned to Blue; not in a solo fight
  kv::Ref<BossFightManager> bossFight;

  // Stored once the first level of a match is over: the hint is not shown again.
  static constexpr const char* kSeenKey = "controls_hint_seen";

 protected:
  void update() override;

 private:
  bool matchWasStarted_ = false;
  bool firstMatch_ = false;
  bool levelSeen_ = false;
};
