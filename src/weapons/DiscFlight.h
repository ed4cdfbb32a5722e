#pragma once

#include <glm/vec3.hpp>

#include "engine/color.h"

// What the disc launcher tells a disc it throws; implemented by the
// collectable disc, which flies to its landing point and waits there to be
// picked up.
class DiscFlight {
 public:
  virtual ~DiscFlight() = default;
  // `landing` in the arena plane; the arc bends towards the middle, so the
  // top ship's discs bend down.
  virtual void Throw(glm::vec3 landing, bool isRed, kv::Color color) = 0;
};
