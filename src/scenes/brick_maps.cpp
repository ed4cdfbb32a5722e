/*
 * Reads the brick maps from JSON and turns their rows of letters into cells with positions. Parse
 * checks one file and computes its layout, CheckBrickMaps applies the rules that depend on a map's
 * place in the sequence, and LoadBrickMaps runs both over the numbered files. Mistakes are
 * reported with the file and the place in it.
 */
#include "scenes/brick_maps.h"

#include <algorithm>

#include "scenes/content_reader.h"

namespace korvane {

using namespace content;

bool BrickMapContent::Has(Kind kind) const {
  return std::any_of(cells.begin(), cells.end(), [kind](const Cell& c) { return c.kind == kind; });
}

BrickMapContent BrickMapContent::Parse(const std::string& text, const std::string& file) {
  const json root = ParseFile(text, file);
  const Reader r(root, file, "");
  r.Only({"cell", "gap", "rows", "boss"});
  BrickMapContent m;
  m.cell = r.Vec2("cell", m.cell, kMaxLength);
  m.gap = r.Number("gap", m.gap, 0.0f, kMaxLength);
  if (!root.contains("rows") || !root.at("rows").is_array() || root.at("rows").empty())
    r.Fail("/rows", "a list of rows");
  const json& rows = root.at("rows");
  std::size_t width = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string at = "/rows/" + std::to_string(i);
    if (!rows[i].is_string() || rows[i].get<std::string>().empty()) r.Fail(at, "a row of cells");
    const std::string row = rows[i].get<std::string>();
    // Row 0 sets the width for the whole map. The loops below index every row up to that width, so
    // they rely on uneven rows having been refused.
    if (i == 0) width = row.size();
    if (row.size() != width) r.Fail(at, std::to_string(width) + " cells like row 0");
    const std::size_t bad = row.find_first_not_of("BUTX.");
    if (bad != std::string::npos)
      r.Fail(at, "cells of B, U, T, X or . (found '" + std::string(1, row[bad]) + "' at " + std::to_string(bad) + ")");
    m.rows.push_back(row);
  }
  const glm::vec2 pitch = m.cell + glm::vec2(m.gap);
  // Half the span in steps, which centres the grid on the origin. With 3 rows of 4 cells, top is 1
  // and left is 1.5; a pitch of 110 by 50 puts the first cell at (-165, 50) and the last at (165,
  // -50).
  const float top = (static_cast<float>(m.rows.size()) - 1.0f) * 0.5f;
  const float left = (static_cast<float>(width) - 1.0f) * 0.5f;
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    for (std::size_t j = 0; j < width; ++j) {
      const char c = m.rows[i][j];
      // Empty cells make no entry but still take up their place in the grid.
      if (c == '.') continue;
      Cell cell;
      // The last case can only be 'X', since other letters were refused above and '.' was skipped.
      cell.kind = c == 'B' ? Kind::Brick : c == 'U' ? Kind::Unbreakable : c == 'T' ? Kind::Ticket : Kind::Boss;
      cell.at = {(static_cast<float>(j) - left) * pitch.x, (top - static_cast<float>(i)) * pitch.y};
      m.cells.push_back(cell);
    }
  }
  if (!m.Has(Kind::Brick)) r.Fail("/rows", "at least one brick 'B'");
  const auto bosses = std::count_if(m.cells.begin(), m.cells.end(), [](const Cell& c) { return c.kind == Kind::Boss; });
  if (bosses > 1) r.Fail("/rows", "at most one boss 'X'");
  // The boss settings and the 'X' go together: health and size are read just when the map has one,
  // and a "boss" entry without it is an error.
  if (bosses == 1) {
    const Reader boss = r.Object("boss");
    boss.Only({"health", "size"});
    m.bossHealth = boss.Positive("health", m.bossHealth, kMaxDamage, true);
    m.bossSize = boss.Vec2("size", m.bossSize, kMaxLength);
  } else if (r.Has("boss")) {
    r.Fail("/boss", "no boss without an 'X' in the rows");
  }
  return m;
}

// The two lists run in parallel, so files[i] must be the path of maps[i]. Unbreakable bricks are
// allowed on the last map alone, and that map must have the boss. An empty list passes.
void CheckBrickMaps(const std::vector<BrickMapContent>& maps, const std::vector<std::string>& files) {
  // Writing i + 1 < size instead of i < size - 1 keeps an empty list from wrapping the unsigned
  // size around.
  for (std::size_t i = 0; i + 1 < maps.size(); ++i)
    if (maps[i].Has(BrickMapContent::Kind::Unbreakable))
      throw ContentError(files[i] + ": /rows: expected no unbreakable brick 'U' before the last map");
  if (!maps.empty() && !maps.back().Has(BrickMapContent::Kind::Boss))
    throw ContentError(files.back() + ": /rows: expected the boss 'X' on the last map");
}

std::vector<BrickMapContent> LoadBrickMaps(const std::filesystem::path& dataDir) {
  std::vector<BrickMapContent> maps;
  std::vector<std::string> files;
  // File names count from 1, so the first is map1.json, and the order of loading decides which map
  // is the last.
  for (int i = 1; i <= kBrickMaps; ++i) {
    const std::filesystem::path path = dataDir / "brickbreaker" / ("map" + std::to_string(i) + ".json");
    files.push_back(path.string());
    maps.push_back(BrickMapContent::Parse(ReadFile(path), files.back()));
  }
  CheckBrickMaps(maps, files);
  return maps;
}

}  // namespace korvane
