// The creation text: what it accepts and why it refuses, the shape checks
// of finishing, and the hit box and picture scale a drawing makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/CreationText.h"

namespace {

using CreationText::Cell;

// The four middle cells every accepted text must hold. An index is column × 9 + row, so 58 and 59
// are rows 4 and 5 of column 6, and 67 and 68 are the same rows of column 7.
constexpr const char* kMiddle = "58,0|59,0|67,0|68,0";

struct TextCase {
  const char* text;
  const char* refusal;  // a piece of the reason; null when the text is valid
};

TEST(CreationText, ReadsTheStoredFormatAndNamesWhatIsWrong) {
  // Indices run from 0 to 125, so 125 passes and 126 is refused. A repeated index gets its own
  // reason rather than the one about order. When several middle cells are missing the lowest is
  // named: "0,0|1,0" lacks all four and the reason speaks of 58.
  const TextCase cases[] = {
      {CreationText::kPreset, nullptr},
      {kMiddle, nullptr},
      {"0,1|58,0|59,1|67,0|68,0|125,1", nullptr},
      {"58,0|59,0|67,0", "middle cell 68 is missing"},
      {"0,0|1,0", "middle cell 58 is missing"},
      {"58,0|58,0|59,0|67,0|68,0", "58 is listed twice"},
      {"58,0|59,0|67,0|68,0|126,0", "past the grid's last cell"},
      {"59,0|58,0|67,0|68,0", "increasing order"},
      {"", "empty"},
      {"58,0|59,0|67,0|68,0|", "cell 5 is empty"},
      {"58,2|59,0|67,0|68,0", "0 (light) or 1 (dark)"},
      {"58,|59,0|67,0|68,0", "0 (light) or 1 (dark)"},
      {"58|59,0|67,0|68,0", "expected index,flag"},
      {"-1,0|58,0|59,0|67,0|68,0", "not a whole number"},
      {"058,0|59,0|67,0|68,0", "not a whole number"},
      {"58,0 |59,0|67,0|68,0", "0 (light) or 1 (dark)"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const auto cells = CreationText::Parse(c.text, &why);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(cells.has_value()) << why;
      // The round trip must be exact. It also shows why "058" cannot be let in: read as the number
      // 58, it would be written back without its zero.
      EXPECT_EQ(CreationText::Format(*cells), c.text) << "written back as it was read";
    } else {
      EXPECT_FALSE(cells.has_value());
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
  const auto preset = CreationText::Parse(CreationText::kPreset);
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->size(), 62u);
  EXPECT_EQ(preset->at(1), (Cell{5, true}));
}

// Cells given as (column, row) pairs, all light, plus the middle.
std::vector<Cell> Drawing(std::vector<std::pair<int, int>> at) {
  std::vector<Cell> cells;
  // The middle goes in first, so the list is not sorted: the pair {2, 3} becomes 21 and lands
  // after 68. The measuring and shape checks below have to cope with that order.
  for (const int m : CreationText::kPermanent) cells.push_back({m, false});
  for (auto [column, row] : at) cells.push_back({column * CreationText::kRows + row, false});
  return cells;
}

TEST(CreationText, FinishingChecksHeightThenWidthThenLoneCells) {
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    const char* warning;
  };
  // The limits sit between neighbouring cases: two rows are too low and three are enough, five
  // columns are too narrow and six are enough. The bare middle is two by two and fails on both
  // counts, yet the height warning is the one returned. An empty warning means the shape passes.
  const Case cases[] = {
      {"only the middle", Drawing({}), "Spaceship not high enough!"},
      {"columns 2..7, rows 3..5", Drawing({{2, 3}, {3, 3}, {4, 3}, {5, 4}, {6, 3}}), ""},
      {"columns 3..7, rows 3..5", Drawing({{3, 3}, {4, 3}, {5, 4}, {6, 3}}), "Spaceship not wide enough!"},
      {"wide and low", Drawing({{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}), "Spaceship not high enough!"},
      {"a lone corner cell", Drawing({{0, 0}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 4}}), "All pixels must connect!"},
      {"the corner touching diagonally", Drawing({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}}), ""},
      // Two groups of two or more pass: no cell stands alone.
      {"two groups", Drawing({{0, 0}, {0, 1}, {4, 4}, {5, 4}, {6, 3}}), ""},
      {"the preset", *CreationText::Parse(CreationText::kPreset), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CreationText::ShapeProblem(c.cells), c.warning) << c.what;
}

TEST(CreationText, TheWidthOfADrawingSetsItsHitBoxOffsetsAndScale) {
  const CreationText::Extent preset = CreationText::Measure(*CreationText::Parse(CreationText::kPreset));
  EXPECT_EQ(preset.width, 14);
  EXPECT_EQ(preset.height, 6);
  EXPECT_EQ(CreationText::HitBox(preset.width), glm::vec2(150.0f, 30.0f));
  EXPECT_FLOAT_EQ(CreationText::OffsetWidth(preset), 0.0f);
  EXPECT_FLOAT_EQ(CreationText::VerticalOffset(preset), 18.0f);
  EXPECT_FLOAT_EQ(CreationText::PictureScale(preset.width), 1.0f);

  struct Case {
    int width;
    glm::vec2 box;
  };
  // The widths stand at the edges of the bands: 12 still has the long flat box and 11 does not, 10
  // and 9 part the next two, and 5, too narrow to be finished, gets an empty box.
  for (const Case c : {Case{14, {150, 30}}, Case{12, {150, 30}}, Case{11, {135, 50}}, Case{10, {135, 50}},
                       Case{9, {120, 70}}, Case{6, {120, 70}}, Case{5, {0, 0}}})
    EXPECT_EQ(CreationText::HitBox(c.width), c.box) << c.width;

  // Columns 2..7, heights 3..5 (rows 3..5): left of the middle, level.
  const CreationText::Extent narrow = CreationText::Measure(Drawing({{2, 3}, {3, 3}, {4, 3}, {5, 4}, {6, 3}}));
  EXPECT_EQ(narrow.width, 6);
  // Half the width plus the first column gives the drawing's centre, 3 + 2 = 5. The grid's centre
  // is 7, so the drawing lies two columns to the left, and at 18 a column the offset is -36.
  EXPECT_FLOAT_EQ(CreationText::OffsetWidth(narrow), (3.0f + 2.0f - 7.0f) * 18.0f);
  EXPECT_FLOAT_EQ(CreationText::VerticalOffset(narrow), 0.0f);
  EXPECT_FLOAT_EQ(CreationText::PictureScale(narrow.width), 1.64f);
  // Drawn low (down to row 8, height 0): the collider moves down.
  EXPECT_FLOAT_EQ(CreationText::VerticalOffset(CreationText::Measure(Drawing({{7, 6}, {7, 7}, {7, 8}}))), -18.0f);
}

TEST(CreationText, EachLevelCostsMoreTowardsTheTop) {
  int total = 0;
  // The cost is asked for the level being left, so the loop stops before kMaxLevel, from which
  // there is no further step.
  for (int level = CreationText::kStartLevel; level < CreationText::kMaxLevel; ++level)
    total += CreationText::UpgradeCost(level);
  EXPECT_EQ(total, 9) << "3 to 8 costs 1 + 1 + 2 + 2 + 3";
  EXPECT_EQ(CreationText::UpgradeCost(7), 3);
}

}  // namespace
