// libFuzzer target for the JSON content readers: animation clips, one-shot
// sounds and songs. Any input must end in a parsed value or a named error,
// never in a crash; small valid sounds are rendered too.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/animation_clip.h"
#include "engine/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reader so one corpus covers all three.
  const std::uint8_t which = data[0] % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (which) {
    case 0: {
      std::string error;
      auto clip = kv::AnimationClip::parse_text(text, "fuzz.json", &error);
      if (!clip && error.empty()) __builtin_trap();  // a refusal must say why
      break;
    }
    case 1:
      try {
        kv::Effect effect = kv::parse_effect(text, "fuzz.json", "fuzz");
        (void)effect;
      } catch (const std::exception&) {
      }
      break;
    default:
      try {
        kv::Song song = kv::parse_song(text, "fuzz.json", "fuzz");
        if (song.steps > 0 && song.steps <= 64 && song.notes.size() <= 64) (void)kv::render_song(song);
      } catch (const std::exception&) {
      }
      break;
  }
  return 0;
}
