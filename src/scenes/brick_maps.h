#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace korvane {

// One map of the brick breaker (data/brickbreaker/map1.json, map2.json): a
// grid of rows, top of the arena first, one character per cell.
//   'B' a brick, 'U' an unbreakable brick, 'T' a ticket token, 'X' the
//   centre of the boss whose destruction wins the mode, '.' nothing.
// The grid is centred on the arena's middle.
struct BrickMapContent {
  enum class Kind { Brick, Unbreakable, Ticket, Boss };
  struct Cell {
    Kind kind = Kind::Brick;
    glm::vec2 at{0.0f};  // arena units
  };

  glm::vec2 cell{96.0f, 44.0f};  // a brick's size
  float gap = 6.0f;              // between neighbouring bricks
  std::vector<std::string> rows;
  std::vector<Cell> cells;       // in row order, left to right
  // The boss, when the map has an 'X'.
  float bossHealth = 0.0f;
  glm::vec2 bossSize{160.0f, 90.0f};

  bool Has(Kind kind) const;
  // Throws ContentError naming the file, the JSON path and what was expected.
  static BrickMapContent Parse(const std::string& text, const std::string& file);
};

// The two maps, in play order. Besides each map's own fields: a map before
// the last one holds no unbreakable brick (it could never be cleared), and
// the last one holds the boss (else the mode could not be won).
std::vector<BrickMapContent> LoadBrickMaps(const std::filesystem::path& dataDir);
// Checks the order rules on maps already parsed; `files` names them.
void CheckBrickMaps(const std::vector<BrickMapContent>& maps, const std::vector<std::string>& files);

inline constexpr int kBrickMaps = 2;

}  // namespace korvane
