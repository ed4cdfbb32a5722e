/*
 * On start, maps the match's game speed to a pitch and passes it to the pitch hook, provided the
 * speed is above 1 and the hook is set.
 */
#include "core/AutoAudioGameSpeedAdjuster.h"

#include "core/MatchHooks.h"
#include "engine/world.h"

float AutoAudioGameSpeedAdjuster::PitchFor(float gameTimescale) {
  if (gameTimescale <= 1.0f) return 0.0f;
  return gameTimescale == 1.5f ? 1.4f : 2.6f;
}

void AutoAudioGameSpeedAdjuster::start() {
  const MatchHooks& hooks = MatchHooks::Of(world());
  const float pitch = PitchFor(hooks.gameTimescale);
  if (pitch > 0.0f && hooks.setSourcePitch) hooks.setSourcePitch(game_object(), pitch);
}
