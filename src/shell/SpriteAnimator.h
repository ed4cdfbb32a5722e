#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/random.h"

// Shows `sprites` one after another on its image or sprite renderer, one
// every `animationSpeed` seconds, in order or at random.
class SpriteAnimator : public kv::Component {
 public:
  std::vector<std::string> sprites;
  float animationSpeed = 0.1f;
  bool isRandom = false;
  bool isUnscaled = false;

  int Current() const { return index_; }

 protected:
  void update() override;

 private:
  void Show(int index);
  int index_ = -1;
  float elapsed_ = 0.0f;
};
