#pragma once

#include <string>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// Presses `button` for another control, but only while `checkedObject` is
// shown (or none is set); otherwise it may say why in the warning banner.
class InvokeButton : public kv::Component {
 public:
  kv::Ref<kv::GameObject> checkedObject;
  kv::Ref<kv::Button> button;
  bool showWarning = false;
  std::string warning;

  void Invoke();
};
