#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
}

// The white overlay of a boss: every hit flashes it opaque, then it fades.
class FlashEffect : public kv::Component {
 public:
  std::vector<kv::Ref<kv::SpriteRenderer>> flashSprites;
  float flashSpeed = 1.0f;

  void Flash();

 protected:
  void start() override;
  void update() override;
};
