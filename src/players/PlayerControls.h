/*
 * Holds references to two buttons per side, red and blue, which scene-building code can assign
 * because they are public; an unset one is skipped when shown or hidden.
 */
#pragma once

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
}

// Shows and hides the four on-screen movement buttons.
class PlayerControls : public kv::SceneSingleton<PlayerControls> {
 public:
  kv::Ref<kv::GameObject> redRightControl;
  kv::Ref<kv::GameObject> redLeftControl;
  kv::Ref<kv::GameObject> blueRightControl;
  kv::Ref<kv::GameObject> blueLeftControl;

  void HideAll();
  void ShowRed();
  void ShowBlue();
  void ShowAll();

 protected:
  void awake() override;
};
