#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"

// One life icon: it pops and shrinks away when the life goes, and grows
// back when it returns.
class Life : public kv::Component {
 public:
  bool isActive = true;
  glm::vec3 targetScale{9.0f, 9.0f, 1.0f};
  float scaleSpeed = 5.0f;
  float originalScaleSpeed = 5.0f;

  void LifeLost();
  void LifeReceived();

 protected:
  void start() override;
  void update() override;

 private:
  // The first-update set-up; a loss or a gain in the frame the icon was
  // made must not be undone by it.
  void Init();
  bool initialised_ = false;
};
