#pragma once

#include "engine/component.h"
#include "engine/key.h"

// Presses the button on its own object when `keyCode` goes down, as a tap
// would: not while the button or a group above it refuses touches, nor
// while a text field has the keyboard.
class KeyInvokeButton : public kv::Component {
 public:
  kv::Key keyCode = kv::Key::Unknown;

 protected:
  void update() override;
};
