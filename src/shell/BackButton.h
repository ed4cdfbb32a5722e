#pragma once

#include <vector>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// The device's back key (Escape on a keyboard) for one screen or panel:
// when the key goes down while `menu` is shown and none of `windows` (what
// can open over it) is shown, it presses `button`. One press acts once, on
// the first screen that takes it, so a panel that closes does not let the
// same press reach the screen under it.
class BackButton : public kv::Component {
 public:
  kv::Ref<kv::GameObject> menu;
  std::vector<kv::Ref<kv::GameObject>> windows;
  kv::Ref<kv::Button> button;

  // Whether this frame's back press has already acted somewhere.
  static bool Taken(kv::World& world);
  bool MenuShown() const;

 protected:
  // Listed in the world's TypeIndex while it lives, so that the exit prompt
  // can ask every one of them.
  void awake() override;
  void on_destroy() override;
  void update() override;
};
