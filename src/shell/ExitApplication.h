#pragma once

#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// The back key on the top screen of the menu: while `menu` is shown and no
// BackButton of the scene has its own screen shown, a press presses
// `escapeButton` (the exit prompt). `ExitApp` quits.
class ExitApplication : public kv::Component {
 public:
  kv::Ref<kv::GameObject> menu;
  kv::Ref<kv::Button> escapeButton;

  void ExitApp();

 protected:
  void update() override;
};
