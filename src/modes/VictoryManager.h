#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}
class Window;

// The victory screen: the solo or two-player picture, then the window with
// the button back to the menu.
class VictoryManager : public kv::Component {
 public:
  kv::Ref<kv::GameObject> duoObject;
  kv::Ref<kv::GameObject> soloObject;
  kv::Ref<Window> backToMenuWindow;

  static constexpr float kBackToMenuDelay = 4.0f;

  void Open(bool isSolo);
  void BackToMenu();

  bool IsOpen() const { return open_; }

 private:
  kv::Routine ShowBackToMenu();
  bool open_ = false;
};
