#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/color.h"
#include "engine/ref.h"
#include "modes/Collectable.h"

namespace kv {
class SpriteRenderer;
}

// The bonus life: drifts from the centre line towards one ship's edge,
// cycling its colours, and gives that ship a life when it touches it.
class BonusLife : public Collectable {
 public:
  std::vector<kv::Color> colorList;
  int currentColor = 0;
  int nextColor = 1;
  std::vector<kv::Ref<kv::SpriteRenderer>> sprites;
  float transitionSpeed = 1.0f;
  float lerp = 0.0f;
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  float speed = 1.0f;

  // Only this close to its edge does it look for a ship.
  static constexpr float kPickUpLine = 400.0f;

  void CheckColliders() override;
  void CollidedWithPlayer(Player* player) override;
  void CollidedWithPlayer_Online(OnlineShip* player) override;
  // The mode accepted the life.
  void LifeReceived();

 protected:
  void awake() override;
  void on_destroy() override;
  void start() override;
  void update() override;

 private:
  void ColorCycle(float dt);
  void Paint(kv::Color color);
};
