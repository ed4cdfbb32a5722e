#pragma once

#include <string>

namespace kv::sdl {

// A TTF/OTF file for the interface text: `preferred` when it names a
// readable file, else what fontconfig matches for `preferred` as a family
// pattern, else for "DejaVu Sans:bold", else for "sans-serif". Empty when
// nothing is found.
std::string find_font(const std::string& preferred = {});

}  // namespace kv::sdl
