#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/color.h"
#include "engine/ref.h"
#include "modes/Collectable.h"
#include "weapons/DiscFlight.h"

namespace kv {
class SpriteRenderer;
}

// The disc the disc launcher leaves behind: it glides sideways to its
// landing point on an arc and can be picked up once within 30 units of it.
class Collectable_Disc : public Collectable, public DiscFlight {
 public:
  glm::vec3 discPosition{0.0f};
  float speed = 4.0f;
  float yOffset = 30.0f;
  float initialDistance = 0.0f;
  std::vector<kv::Ref<kv::SpriteRenderer>> collectableSprites;

  static constexpr float kLandingReach = 30.0f;

  void CollidedWithPlayer(Player* player) override;
  virtual void SetColors(kv::Color color);
  void Throw(glm::vec3 landing, bool isRed, kv::Color color) override;

 protected:
  void start() override;
  void update() override;
};

// The brick breaker's ticket token, collected by the ball.
class Collectable_Ticket : public Collectable {
 public:
  // One-shot played when collected; empty: none.
  std::string sound;

  void Collect() override;
};
