#pragma once

#include "engine/component.h"

// Raises the pitch of the sound source beside it to suit a faster game speed.
class AutoAudioGameSpeedAdjuster : public kv::Component {
 public:
  // The pitch for a game speed: 1.4 at 1.5, 2.6 above it, none (0) at 1 or less.
  static float PitchFor(float gameTimescale);

 protected:
  void start() override;
};
