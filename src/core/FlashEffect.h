#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
}

// The white overlay of a boss: a hit lights it briefly, then it fades out.
// NOTE: a light, short flash, not an opaque one: the guns hit several times
// a second, and an opaque flash that fades slowly keeps the boss white.
class FlashEffect : public kv::Component {
 public:
  std::vector<kv::Ref<kv::SpriteRenderer>> flashSprites;
  float flashSpeed = 1.0f;   // the flash fades out in 1 / flashSpeed seconds
  float flashAlpha = 0.45f;  // how light a hit flashes the boss
  // Hits closer together than this do not light the overlay again, so the
  // boss shows its own colours between flashes under steady fire.
  float minInterval = 0.12f;

  void Flash();

 protected:
  void start() override;
  void update() override;

 private:
  float sinceFlash_ = 1e9f;
};
