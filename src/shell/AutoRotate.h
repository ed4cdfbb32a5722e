#pragma once

#include "engine/component.h"

// Turns its object about the view axis, `rotationSpeed` degrees a second.
class AutoRotate : public kv::Component {
 public:
  float rotationSpeed = 5.0f;
  bool unscaled = false;

 protected:
  void update() override;
};
