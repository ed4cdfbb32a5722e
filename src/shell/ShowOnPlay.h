#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// Shows its objects when it is created: what a screen's builder keeps
// hidden until the scene runs.
class ShowOnPlay : public kv::Component {
 public:
  std::vector<kv::Ref<kv::GameObject>> objectsToTurnOn;

 protected:
  void awake() override;
};
