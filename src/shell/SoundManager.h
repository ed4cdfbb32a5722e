#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/component.h"

// The mute switch: the master volume of music and sounds alike.
class SoundManager : public kv::Component {
 public:
  kv::Ref<kv::GameObject> notMuted;
  kv::Ref<kv::GameObject> muted;
  bool isMuted = false;

  void Toggle();

 protected:
  void on_enable() override;

 private:
  void Apply();
};
