#pragma once

#include "engine/component.h"

// Lets a button or an animation event remove the object it sits on.
class DestroyMe : public kv::Component {
 public:
  void DestroyMeInstant();
};
