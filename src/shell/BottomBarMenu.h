#pragma once

#include <glm/vec3.hpp>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"
#include "shell/MenuManager.h"

// One button of the bottom bar: grows, rises and shows its title while its
// screen is the current one.
class BottomBarMenu : public kv::Component {
 public:
  MenuState menuState = MenuState::BossFightState;
  kv::Ref<kv::Text> title;
  kv::Ref<kv::GameObject> menu;
  glm::vec3 activeScale{0.983f, 0.983f, 1.0f};
  glm::vec3 inactiveScale{0.834f, 0.834f, 1.0f};
  float activeY = 0.51f;
  float inactiveY = 0.0f;
  bool isActive = true;
  glm::vec3 targetScale{0.834f, 0.834f, 1.0f};
  float targetY = 0.0f;
  float scaleSpeed = 5.0f;
  float transitionSpeed = 5.0f;
  kv::Ref<kv::Animator> myAnimator;
  // Canvas units per unit of `activeY` and `inactiveY`.
  float unitSize = 1.0f;

  void Activate();
  void Deactivate();

 protected:
  void on_enable() override;
  void update() override;

 private:
  bool started_ = false;
};
