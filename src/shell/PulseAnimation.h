#pragma once

#include "engine/component.h"
#include "engine/drawable.h"
#include "engine/ref.h"

// Fades its image, sprite or text in and out without end, on real time.
class PulseAnimation : public kv::Component {
 public:
  float animationSpeed = 1.0f;
  // The drawable on its own object when unset.
  kv::Ref<kv::Drawable> target;

  void Appear();

 protected:
  void update() override;

 private:
  kv::Drawable* Target();
  bool running_ = false;
  bool rising_ = true;
};
