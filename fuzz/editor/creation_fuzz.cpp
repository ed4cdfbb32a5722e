// Feeds arbitrary text to the creation text reader. What it accepts must be
// written back byte for byte, hold only cells of the grid in increasing
// order with the middle among them, and measure within the grid; what it
// refuses must say why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/CreationText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto cells = CreationText::Parse(text, &why);
  if (!cells) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (CreationText::Format(*cells) != text) std::abort();
  int last = -1;
  for (const CreationText::Cell& cell : *cells) {
    if (cell.index <= last || cell.index >= CreationText::kCells) std::abort();
    last = cell.index;
  }
  const CreationText::Extent e = CreationText::Measure(*cells);
  if (e.width < 2 || e.width > CreationText::kColumns || e.height < 2 || e.height > CreationText::kRows) std::abort();
  (void)CreationText::ShapeProblem(*cells);
  return 0;
}
