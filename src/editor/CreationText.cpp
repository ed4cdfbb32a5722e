/*
 * Turns a drawing between its stored text and a list of cells, and derives from those cells what
 * the editor needs. Parse is strict: it stops at the first fault and returns no partial list. The
 * shape checks and measures take cells whose indices lie in the grid, 0 to 125, which Parse
 * guarantees and they do not check again. Measure supplies the extent that the shape check and the
 * ship's offsets are worked out from.
 */
#include "editor/CreationText.h"

#include <algorithm>
#include <array>

namespace CreationText {

namespace {

// Returns false so that a reader can report and leave in one statement; a null `error` drops the
// reason.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// A whole number written as Format writes it: digits only, no leading zero.
bool ReadIndex(std::string_view text, int* out) {
  // Three digits at most keep the value under 1000, so the sum below cannot overflow; the range of
  // the grid is checked by ReadEntry.
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0')) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

bool ReadEntry(std::string_view entry, std::size_t number, Cell* cell, std::string* error) {
  const std::string where = "cell " + std::to_string(number) + " (\"" + std::string(entry) + "\")";
  const std::size_t comma = entry.find(',');
  if (entry.empty()) return Fail(error, "cell " + std::to_string(number) + " is empty");
  if (comma == std::string_view::npos) return Fail(error, where + ": expected index,flag");
  if (!ReadIndex(entry.substr(0, comma), &cell->index))
    return Fail(error, where + ": the index is not a whole number");
  if (cell->index >= kCells) return Fail(error, where + ": the index is past the grid's last cell, 125");
  const std::string_view flag = entry.substr(comma + 1);
  if (flag != "0" && flag != "1") return Fail(error, where + ": the flag must be 0 (light) or 1 (dark)");
  cell->dark = flag == "1";
  return true;
}

}  // namespace

bool IsPermanent(int index) { return std::find(std::begin(kPermanent), std::end(kPermanent), index) != std::end(kPermanent); }

std::optional<std::vector<Cell>> Parse(std::string_view text, std::string* error) {
  if (text.empty()) {
    Fail(error, "the creation is empty");
    return std::nullopt;
  }
  std::vector<Cell> cells;
  std::size_t start = 0;
  for (std::size_t number = 1;; ++number) {
    const std::size_t bar = text.find('|', start);
    // On the last entry `bar` is npos, and substr then takes the rest of the text. A trailing bar
    // leaves an empty last entry, which ReadEntry refuses: "58,0|" fails at cell 2.
    const std::string_view entry = text.substr(start, bar == std::string_view::npos ? bar : bar - start);
    Cell cell;
    if (!ReadEntry(entry, number, &cell, error)) return std::nullopt;
    // Looking at the last cell is enough, because the accepted cells already increase. A repeat
    // further back, as in "58,0|59,0|58,1", is reported as an order problem.
    if (!cells.empty() && cell.index == cells.back().index) {
      Fail(error, "cell " + std::to_string(cell.index) + " is listed twice");
      return std::nullopt;
    }
    if (!cells.empty() && cell.index < cells.back().index) {
      Fail(error, "cell " + std::to_string(cell.index) + " comes after " + std::to_string(cells.back().index) +
                      ": cells are listed in increasing order");
      return std::nullopt;
    }
    cells.push_back(cell);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  for (const int permanent : kPermanent) {
    const bool listed = std::any_of(cells.begin(), cells.end(), [&](const Cell& c) { return c.index == permanent; });
    if (!listed) {
      Fail(error, "the middle cell " + std::to_string(permanent) + " is missing");
      return std::nullopt;
    }
  }
  return cells;
}

// Writes the cells in the order given, without sorting or checking, so the caller must pass them
// in increasing order for Parse to accept the text again. An empty list gives the empty text,
// which Parse refuses.
std::string Format(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& cell : cells) {
    if (!text.empty()) text += '|';
    text += std::to_string(cell.index);
    text += cell.dark ? ",1" : ",0";
  }
  return text;
}

bool HasFloatingPixel(const std::vector<Cell>& cells) {
  std::array<std::array<bool, kRows>, kColumns> marked{};
  for (const Cell& cell : cells) marked[static_cast<std::size_t>(Column(cell.index))][static_cast<std::size_t>(Row(cell.index))] = true;
  for (const Cell& cell : cells) {
    const int column = Column(cell.index), row = Row(cell.index);
    bool neighbour = false;
    for (int dc = -1; dc <= 1 && !neighbour; ++dc)
      for (int dr = -1; dr <= 1 && !neighbour; ++dr) {
        const int c = column + dc, r = row + dr;
        // Skips the cell itself and the places outside the grid, which would index past the table:
        // cell 8 sits in column 0, row 8, and has no row 9 below it.
        if ((dc == 0 && dr == 0) || c < 0 || r < 0 || c >= kColumns || r >= kRows) continue;
        neighbour = marked[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      }
    if (!neighbour) return true;
  }
  return false;
}

Extent Measure(const std::vector<Cell>& cells) {
  Extent e;
  if (cells.empty()) return e;
  // Starting values beyond any column or height, so the first cell replaces all four.
  e.smallestColumn = e.smallestHeight = 1000;
  e.largestColumn = e.largestHeight = -1;
  for (const Cell& cell : cells) {
    e.smallestColumn = std::min(e.smallestColumn, Column(cell.index));
    e.largestColumn = std::max(e.largestColumn, Column(cell.index));
    e.smallestHeight = std::min(e.smallestHeight, Height(cell.index));
    e.largestHeight = std::max(e.largestHeight, Height(cell.index));
  }
  // Both ends count: the four permanent cells span columns 6 to 7 and heights 3 to 4, giving 2 ×
  // 2.
  e.width = e.largestColumn - e.smallestColumn + 1;
  e.height = e.largestHeight - e.smallestHeight + 1;
  return e;
}

std::string ShapeProblem(const std::vector<Cell>& cells) {
  const Extent e = Measure(cells);
  // A difference below 2 means fewer than 3 rows, and one below 5 fewer than 6 columns. So a ship
  // that passes is at least 6 wide, the narrowest width for which HitBox returns a box with any
  // size.
  if (e.largestHeight - e.smallestHeight < 2) return "Spaceship not high enough!";
  if (e.largestColumn - e.smallestColumn < 5) return "Spaceship not wide enough!";
  if (HasFloatingPixel(cells)) return "All pixels must connect!";
  return {};
}

glm::vec2 HitBox(int width) {
  if (width > 11) return {150.0f, 30.0f};
  if (width >= 10) return {135.0f, 50.0f};
  if (width >= 6) return {120.0f, 70.0f};
  return {0.0f, 0.0f};
}

float VerticalOffset(const Extent& extent) {
  // The high test comes first, so a ship that reaches both above height 5 and below height 3 is
  // moved up.
  if (extent.largestHeight > 5) return 18.0f;
  if (extent.smallestHeight < 3) return -18.0f;
  return 0.0f;
}

float OffsetWidth(const Extent& extent) {
  // Half the width plus the first column is the drawing's centre, and 7 is the centre of the 14
  // columns. Columns 2 to 7 give 3 + 2 - 7 = -2, so -36.
  return (static_cast<float>(extent.width) * 0.5f + static_cast<float>(extent.smallestColumn) - 7.0f) * 18.0f;
}

// The full 14 columns give 1.0, and 6 columns give 8 × 0.08 + 1 = 1.64.
float PictureScale(int width) { return static_cast<float>(14 - width) * 0.08f + 1.0f; }

// Takes the level held now, not the one being bought: from 3 up to 8 the steps cost 1, 1, 2, 2 and
// 3 tokens.
int UpgradeCost(int level) {
  if (level >= 7) return 3;
  if (level < 5) return 1;
  return 2;
}

}  // namespace CreationText
