#pragma once

#include "engine/button.h"
#include "engine/component.h"
#include "engine/ref.h"

// Restores the last map choice at creation by pressing that map's button;
// map 0 (or none stored) is the arena as it comes.
class LoadMap : public kv::Component {
 public:
  kv::Ref<kv::Button> map1;
  kv::Ref<kv::Button> map2;
  kv::Ref<kv::Button> map3;
  kv::Ref<kv::Button> map4;

 protected:
  void awake() override;
};
