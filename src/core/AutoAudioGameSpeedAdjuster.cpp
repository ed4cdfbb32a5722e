/*
 * Reads the match's game speed once, at start, and sets a matching pitch on the neighbouring audio
 * source; at normal speed or slower it changes nothing.
 */
#include "core/AutoAudioGameSpeedAdjuster.h"

#include "core/MatchOptions.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/world.h"

float AutoAudioGameSpeedAdjuster::PitchFor(float gameTimescale) {
  if (gameTimescale <= 1.0f) return 0.0f;
  // 1.5 has an exact float value, so equality holds; another speed above 1, such as 2, gets 2.6.
  return gameTimescale == 1.5f ? 1.4f : 2.6f;
}

void AutoAudioGameSpeedAdjuster::start() {
  const float pitch = PitchFor(MatchOptions::Of(world()).GameTimescale());
  if (pitch <= 0.0f) return;
  if (auto* source = get_component<kv::AudioSource>()) source->set_pitch(pitch);
}
