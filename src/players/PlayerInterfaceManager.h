#pragma once

#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Image;
}  // namespace kv

// Slides the ships into the arena at the start and fades the players'
// controls and life rows in and out together.
class PlayerInterfaceManager : public kv::SceneSingleton<PlayerInterfaceManager> {
 public:
  bool canMove = false;
  kv::Ref<kv::GameObject> redPlayer;
  kv::Ref<kv::GameObject> bluePlayer;
  glm::vec3 redTargetPosition{0.0f, -1100.0f, 0.0f};
  glm::vec3 blueTargetPosition{0.0f, 1100.0f, 0.0f};
  float moveTransitionSpeed = 5.0f;
  std::vector<kv::Ref<kv::Image>> redControls;
  std::vector<kv::Ref<kv::Image>> blueControls;
  std::vector<kv::Ref<kv::Image>> redLives;
  std::vector<kv::Ref<kv::Image>> blueLives;
  kv::Ref<kv::GameObject> redControlsObject;
  kv::Ref<kv::GameObject> blueControlsObject;
  kv::Ref<kv::GameObject> blueLivesObject;
  kv::Ref<kv::GameObject> blueLivesBackgroundObject;
  bool canChangeColor = false;
  float colorTransitionSpeed = 5.0f;
  // Every image that fades with the interface, with its target alpha (0 or 1).
  std::vector<std::pair<kv::Ref<kv::Image>, float>> imagesWithAlpha;
  float lerp = 0.0f;

  void ShowPlayers();
  void StopAnimation();
  void ShowInterfaces();
  void HideInterfaces();
  void AddImages(const std::vector<kv::Image*>& images);
  void RemoveImages(const std::vector<kv::Image*>& images);
  void SetOnline();

 protected:
  void awake() override;
  void update() override;

 private:
  void StopMoving();
  void SetAllTargets(float target);
  void Register(kv::Image* image, float target);
};
