#pragma once

#include <vector>

#include "engine/component.h"

// Records the frame rate, one sample a second of real time, for a look
// after a run.
class FPSDebugger : public kv::Component {
 public:
  std::vector<float> samples;

 protected:
  void update() override;

 private:
  float elapsed_ = 0.0f;
  int frames_ = 0;
};
