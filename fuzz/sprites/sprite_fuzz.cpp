// Feeds arbitrary text to the sprite parser. The input is split at its first
// NUL byte: the part before is a .sprite file, the part after is served as the
// shared palette "p", so palette files are fuzzed too. Whatever parses is
// packed, and the atlas must then hold every frame inside its image.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/sprite_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nul = input.find('\0');
  std::string_view sprite_text = input.substr(0, nul);
  std::string_view palette_text = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  kv::PaletteLookup palettes = [&](std::string_view name) -> std::optional<kv::PaletteText> {
    if (name != "p") return std::nullopt;
    return kv::PaletteText{"palettes/p.palette", std::string(palette_text)};
  };
  try {
    kv::SpriteSheet sheet = kv::SpriteSheet::parse(sprite_text, "fuzz.sprite", palettes);
    kv::SpriteAtlas atlas = kv::SpriteAtlas::build({sheet});
    for (const kv::SpriteFrame& f : atlas.all_frames()) {
      if (f.x < 1 || f.y < 1 || f.x + f.width + 1 > atlas.width() || f.y + f.height + 1 > atlas.height()) std::abort();
      if (f.width < 1 || f.height < 1) std::abort();
    }
  } catch (const kv::SpriteError& e) {
    if (e.issues().empty()) std::abort();
  }
  return 0;
}
