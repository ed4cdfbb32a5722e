#include "engine/sdl/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace kv::sdl {

namespace {

std::string match(FcConfig* config, const char* pattern_text) {
  std::string result;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (pattern == nullptr) return result;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult outcome = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &outcome);
  if (found != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      const std::string path(reinterpret_cast<const char*>(file));
      // Only fonts SDL_ttf can open; fontconfig may offer bitmap formats.
      const std::string ext = std::filesystem::path(path).extension().string();
      if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF" || ext == ".ttc") result = path;
    }
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace

std::string find_font(const std::string& preferred) {
  std::error_code ec;
  if (!preferred.empty() && std::filesystem::is_regular_file(preferred, ec)) return preferred;
  // NOTE: a private configuration, released after the lookup, instead of
  // FcInit's process-wide one: that one is never released and part of it
  // leaks, and destroying it could pull it from under another user.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return {};
  // The settings may name a family ("Noto Sans:bold") instead of a file.
  std::string path = preferred.empty() ? std::string() : match(config, preferred.c_str());
  if (path.empty()) path = match(config, "DejaVu Sans:bold");
  if (path.empty()) path = match(config, "sans-serif");
  FcConfigDestroy(config);
  return path;
}

}  // namespace kv::sdl
