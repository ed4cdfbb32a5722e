#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// An on/off switch whose tick shows its state.
class ToggleManager : public kv::Component {
 public:
  bool isEnabled = false;
  kv::Ref<kv::GameObject> tickObject;

  virtual void Toggle();
};
