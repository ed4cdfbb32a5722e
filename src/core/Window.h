#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Animator;
class Button;
class GameObject;
}  // namespace kv

// The animated window every dialog is built on: hidden → coming in (buttons
// disabled) → shown (buttons enabled) → going away → hidden. The "Appear"
// and "Disappear" animations end by calling Appeared and Disappeared.
class Window : public kv::Component {
 public:
  kv::Ref<kv::GameObject> content;
  kv::Ref<kv::Animator> animator;
  std::vector<kv::Ref<kv::Button>> buttons;

  virtual void Appear();
  virtual void Disappear();
  virtual void Appeared();
  virtual void Disappeared();

  // Maps "Appear", "Disappear" and "Display" to the shared window clips and
  // binds the end events to this window.
  static void AddWindowStates(kv::Animator& animator);

 protected:
  void awake() override;
  void start() override;

 private:
  kv::Animator* FindAnimator();
  void SetButtons(bool interactable);
  void Bind(kv::Animator* found);
  kv::Ref<kv::Animator> bound_;
};
