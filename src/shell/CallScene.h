#pragma once

#include "engine/component.h"

// The first-generation loop's scene caller: clears its two advert counters
// when it starts, and loads the main scene.
class CallScene : public kv::Component {
 public:
  void CallFirstScene();

 protected:
  void start() override;
};
