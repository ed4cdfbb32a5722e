#pragma once

#include <string>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Text;
}  // namespace kv

// The optional player switch: every few seconds the playground turns half
// a turn, so the ships swap screen edges; a count-down shows the time left.
class PlayerSwitcher : public kv::SceneSingleton<PlayerSwitcher> {
 public:
  kv::Ref<kv::GameObject> content;
  kv::Ref<kv::GameObject> playground;
  kv::Ref<kv::Text> redText;
  kv::Ref<kv::Text> blueText;
  bool switched = false;
  bool isActive = false;
  float switchTime = 5.0f;
  float timer = 5.0f;

  void StartCounter();

  // The count-down text: cut (not rounded) to one decimal, shortest form.
  static std::string CountdownText(float seconds);

 protected:
  void awake() override;
  void update() override;

 private:
  void SwitchSides();
};
