#pragma once

#include "engine/component.h"

// Steps a sprite renderer on the same object through the frames of its
// sprite sequence, for flickering fires and shimmering ice. Scaled time.
class SpriteCycle : public kv::Component {
 public:
  int frames = 1;
  float framesPerSecond = 8.0f;

 protected:
  void update() override;

 private:
  float clock_ = 0.0f;
};
