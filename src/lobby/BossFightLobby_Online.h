#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}

// Opens the online screens over a menu screen and hides that screen while
// they are open.
class BossFightLobby_Online : public kv::Component {
 public:
  kv::Ref<kv::GameObject> screens;
  kv::Ref<kv::GameObject> loadingScreen;
  kv::Ref<kv::GameObject> menuScreen;

  void OpenOnline();
  void CloseOnline();

 private:
  bool opened_ = false;
};
