#pragma once

#include "engine/component.h"
#include "engine/key.h"

// Lets a key steer a ship: the Red one, or on a desktop also the Blue one
// (which has no keys on a phone). Either key may be Unknown: none.
class KeyControls : public kv::Component {
 public:
  kv::Key keyRight = kv::Key::Right;
  kv::Key keyLeft = kv::Key::Left;
  bool isRed = true;

 protected:
  void update() override;
};
