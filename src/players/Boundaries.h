#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Image;
}
class Entity;

// Makes the wall borders glow as a ship's centre comes near a wall.
class Boundaries : public kv::SceneSingleton<Boundaries> {
 public:
  kv::Ref<kv::Image> borderLeft;
  kv::Ref<kv::Image> borderRight;
  float rightAlpha_R = 0.0f;
  float leftAlpha_R = 0.0f;
  float rightAlpha_B = 0.0f;
  float leftAlpha_B = 0.0f;
  bool isOnline = false;

  // Online modes tell which ships count (they are not the player manager's).
  kv::Ref<Entity> onlineRed;
  kv::Ref<Entity> onlineBlue;

 protected:
  void update() override;

 private:
  // Returns whether anything changed for this ship.
  bool Follow(const Entity* ship, float& left, float& right, float dt);
};
