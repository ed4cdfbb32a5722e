#pragma once

#include "engine/component.h"
#include "engine/ref.h"

class SpaceshipCreation;

// Starts the editor when the menu starts, so the custom ship's pictures and
// stats are ready before its screen is first opened.
class SpaceshipCreation_Assist : public kv::Component {
 public:
  kv::Ref<SpaceshipCreation> spaceshipCreation;

 protected:
  void start() override;
};
