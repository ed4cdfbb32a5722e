// libFuzzer target for the brick breaker's map files: any input ends in a
// map whose cells stand where its rows say, or in a named error, never in a
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenes/brick_maps.h"
#include "scenes/match_content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const korvane::BrickMapContent map = korvane::BrickMapContent::Parse(text, "fuzz.json");
    std::size_t filled = 0;
    for (const std::string& row : map.rows)
      for (char c : row) filled += c != '.';
    if (filled != map.cells.size() || map.rows.empty()) __builtin_trap();
  } catch (const korvane::ContentError& e) {
    if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) __builtin_trap();  // a refusal names the file
  }
  return 0;
}
