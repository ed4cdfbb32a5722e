#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
}

// Fades a freshly spawned boss in from transparent, on unscaled time.
class BossReveal : public kv::Component {
 public:
  struct SpriteAlphaTransition {
    kv::Ref<kv::SpriteRenderer> sprite;
    float alpha = 255.0f;  // full opacity on a 0..255 scale
  };

  bool hideByDefault = true;
  std::vector<SpriteAlphaTransition> sprites;
  float transitionSpeed = 2.0f;
  bool reveal = false;

  void Reveal();
  void Revealed();

 protected:
  void start() override;
  void update() override;
};

using SpriteAlphaTransition = BossReveal::SpriteAlphaTransition;
