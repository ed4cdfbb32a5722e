#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

// The stored form of a drawn ship and what follows from its cells: the
// shape checks of finishing, the box the ship is hit in and the scale of its
// pictures. Pure functions; the editor and the bot share them.
namespace CreationText {

inline constexpr int kColumns = 14;
inline constexpr int kRows = 9;
inline constexpr int kCells = kColumns * kRows;
// The middle of the ship (columns 6-7, rows 4-5), always on.
inline constexpr int kPermanent[] = {58, 59, 67, 68};
inline constexpr const char* kPermanentPixels = "58,0|59,0|67,0|68,0";

inline constexpr const char* kPreset =
    "4,0|5,1|12,0|13,0|14,1|15,1|21,0|22,0|23,1|24,1|30,0|31,0|32,0|33,1|38,1|39,1|40,1|41,0|42,1|46,0|47,0|48,0|"
    "49,0|50,1|51,1|55,0|56,0|57,0|58,0|59,1|60,1|64,0|65,0|66,0|67,0|68,1|69,1|73,0|74,0|75,0|76,0|77,1|78,1|83,1|"
    "84,1|85,1|86,0|87,1|93,0|94,0|95,0|96,1|102,0|103,0|104,1|105,1|111,0|112,0|113,1|114,1|121,0|122,1";

// Cell index = column × 9 + row; column 0..13 left to right, row 0..8 top to bottom.
inline constexpr int Column(int index) { return index / kRows; }
inline constexpr int Row(int index) { return index % kRows; }
// Rows counted from the bottom: 8 for the top row.
inline constexpr int Height(int index) { return kRows - 1 - Row(index); }
bool IsPermanent(int index);

struct Cell {
  int index = 0;
  bool dark = false;
  bool operator==(const Cell&) const = default;
};

// The cells of a creation text, or nullopt with the reason in `error`: the
// text must list cells in increasing index order, each "index,0" or
// "index,1", joined by "|", with every permanent cell among them.
std::optional<std::vector<Cell>> Parse(std::string_view text, std::string* error = nullptr);
std::string Format(const std::vector<Cell>& cells);

// A cell with none of its eight neighbours in the drawing.
bool HasFloatingPixel(const std::vector<Cell>& cells);
// The warning that finishing shows for this drawing, or the empty text when
// it may be saved.
std::string ShapeProblem(const std::vector<Cell>& cells);

// The extent of a drawing and the ship it makes.
struct Extent {
  int smallestColumn = 0, largestColumn = 0;
  int smallestHeight = 0, largestHeight = 0;
  int width = 0;   // W, in columns
  int height = 0;  // H, in rows
};
Extent Measure(const std::vector<Cell>& cells);
// The hit box (width × height) a drawing of `width` columns gets.
glm::vec2 HitBox(int width);
// The collider's vertical offset: up for a ship drawn high, down for one drawn low.
float VerticalOffset(const Extent& extent);
float OffsetWidth(const Extent& extent);
// A narrow ship's pictures are drawn larger.
float PictureScale(int width);

// The stat levels, and the tokens the next level costs.
inline constexpr int kStartLevel = 3;
inline constexpr int kMaxLevel = 8;
int UpgradeCost(int level);

}  // namespace CreationText
