// The brick breaker's map files: the shipped maps, and the mistakes a map
// file can make, each named by file and JSON path.
#include <gtest/gtest.h>

#include <string>

#include "scenes/brick_maps.h"
#include "scenes/match_content.h"

namespace {

using korvane::BrickMapContent;

TEST(BrickMaps, TheShippedMapsLoadAndMap2HoldsTheCore) {
  const auto maps = korvane::LoadBrickMaps(KORVANE_DATA_DIR);
  // Stops the test here if the count is wrong, since the lines below index both maps.
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_FALSE(maps[0].Has(BrickMapContent::Kind::Unbreakable));
  EXPECT_TRUE(maps[1].Has(BrickMapContent::Kind::Unbreakable));
  EXPECT_TRUE(maps[1].Has(BrickMapContent::Kind::Boss));
  EXPECT_GT(maps[1].bossHealth, 0.0f);
}

// Dots take up room in the grid but yield no cell, so nine characters give four cells, listed row
// by row from the top: B, T, U, B.
TEST(BrickMaps, CellsAreCentredOnTheArenaTopRowFirst) {
  const BrickMapContent m =
      BrickMapContent::Parse(R"({"cell": [100, 40], "gap": 10, "rows": ["B.T", "...", "U.B"]})", "m.json");
  ASSERT_EQ(m.cells.size(), 4u);
  EXPECT_EQ(m.cells[0].kind, BrickMapContent::Kind::Brick);
  // The pitch is cell plus gap: 100 + 10 across and 40 + 10 down. With three columns and three
  // rows around the origin, the first column lies at -110 and the top row at +50.
  EXPECT_EQ(m.cells[0].at, glm::vec2(-110.0f, 50.0f));
  EXPECT_EQ(m.cells[1].kind, BrickMapContent::Kind::Ticket);
  EXPECT_EQ(m.cells[1].at, glm::vec2(110.0f, 50.0f));
  EXPECT_EQ(m.cells[2].kind, BrickMapContent::Kind::Unbreakable);
  EXPECT_EQ(m.cells[3].at, glm::vec2(110.0f, -50.0f));
}

TEST(BrickMaps, AMistakeNamesTheFileAndThePath) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"rows": []})", "m.json: /rows: expected a list of rows"},
      {R"({"rows": ["BBB", "BB"]})", "m.json: /rows/1: expected 3 cells like row 0"},
      {R"({"rows": ["BQB"]})", "m.json: /rows/0: expected cells of B, U, T, X or . (found 'Q' at 1)"},
      {R"({"rows": ["UUT"]})", "m.json: /rows: expected at least one brick 'B'"},
      {R"({"rows": ["BXB"]})", "m.json: /boss: expected an object"},
      {R"({"rows": ["BXX"], "boss": {"health": 5}})", "m.json: /rows: expected at most one boss 'X'"},
      {R"({"rows": ["BXB"], "boss": {"health": 0}})", "m.json: /boss/health: expected a number above 0"},
      {R"({"rows": ["BBB"], "boss": {"health": 5}})", "m.json: /boss: expected no boss without an 'X' in the rows"},
      {R"({"rows": ["B"], "cell": [0, 40]})", "m.json: /cell: expected two numbers above 0 and at most 10000"},
      {R"({"rows": ["B"], "colour": "#fff"})", "m.json: /colour: unknown key"},
      {R"({"rows": ["B"],)", "m.json: /: expected JSON"},
  };
  for (const Case& c : cases) {
    try {
      BrickMapContent::Parse(c.text, "m.json");
      // Reached when Parse returns without throwing. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const korvane::ContentError& e) {
      // Searching backwards from position 0 can match at the start alone, so this is a prefix
      // test: a message may go on with further detail after the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

TEST(BrickMaps, OnlyTheLastMapMayKeepUnbreakableBricksAndItHoldsTheCore) {
  const BrickMapContent clearable = BrickMapContent::Parse(R"({"rows": ["BB"]})", "a.json");
  // A single file may hold a 'U' as long as it has a brick; the rule about map order is left to
  // CheckBrickMaps.
  const BrickMapContent steel = BrickMapContent::Parse(R"({"rows": ["BU"]})", "a.json");
  const BrickMapContent core = BrickMapContent::Parse(R"({"rows": ["BXU"], "boss": {"health": 9}})", "b.json");
  struct Case {
    std::vector<BrickMapContent> maps;
    const char* error;  // null: accepted
  };
  // The names come from the list passed beside the maps, by position: the third case uses a map
  // parsed as a.json twice, yet the error names b.json.
  const Case cases[] = {
      {{clearable, core}, nullptr},
      {{steel, core}, "a.json: /rows: expected no unbreakable brick 'U' before the last map"},
      {{clearable, clearable}, "b.json: /rows: expected the boss 'X' on the last map"},
  };
  for (const Case& c : cases) {
    try {
      korvane::CheckBrickMaps(c.maps, {"a.json", "b.json"});
      EXPECT_EQ(c.error, nullptr);
    } catch (const korvane::ContentError& e) {
      // Must stop here for a case that expects acceptance, because the comparison below would read
      // a null string.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
