/*
 * Feeds short sprite texts to SpriteSheet::parse and checks either the decoded sheet or the error
 * thrown. The parse helper names each text test.sprite and passes kPalettes, so shared palettes
 * come from memory. Bad texts sit in one table that a single parameterised test runs through,
 * comparing the file, line and part of the message. The remaining tests look at pixels, pivots,
 * margins and frames, with (0, 0) as the top-left pixel and y growing downwards.
 */
#include "engine/sprite_sheet.h"

#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv {
namespace {

using ::testing::HasSubstr;

// Shared palettes held in memory, as data/sprites/palettes would hold them.
PaletteLookup palettes(std::map<std::string, std::string> files) {
  // The closure takes the map over by move, so the table lives as long as the lookup and not just
  // for this call. An unknown name gives nullopt, which has to end in the "no palette" error, as
  // with neon below.
  return [files = std::move(files)](std::string_view name) -> std::optional<PaletteText> {
    auto it = files.find(std::string(name));
    if (it == files.end()) return std::nullopt;
    // Errors inside a palette are reported under this path, so the bad line in broken shows up in
    // palettes/broken.palette and not in test.sprite.
    return PaletteText{"palettes/" + it->first + ".palette", it->second};
  };
}

const PaletteLookup kPalettes = palettes({
    {"grey", "# greys\ncolor w #ffffff\ncolor g #808080\n"},
    {"broken", "color w #ffffff\ncolour x #000000\n"},
});

SpriteSheet parse(std::string_view text) { return SpriteSheet::parse(text, "test.sprite", kPalettes); }

Rgba8 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

// The fields are plain pointers, so text built at run time has to stay alive until the tests have
// run. That is why kWide and kTall are namespace constants.
struct BadInput {
  const char* what;
  const char* text;
  const char* file;  // where the issue is reported
  int line;
  const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadInput's namespace.
// Without it a failure would dump the struct's bytes.
void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.what; }

class SpriteSheetErrors : public ::testing::TestWithParam<BadInput> {};

TEST_P(SpriteSheetErrors, NameFileLineAndReason) {
  const BadInput& bad = GetParam();
  try {
    parse(bad.text);
    FAIL() << "accepted: " << bad.what;
  } catch (const SpriteError& e) {
    // One mistake must give one issue, with no follow-on errors. It has to be an ASSERT, because
    // front() on an empty list is undefined.
    ASSERT_EQ(e.issues().size(), 1u);
    const SpriteIssue& issue = e.issues().front();
    EXPECT_EQ(issue.file, bad.file);
    EXPECT_EQ(issue.line, bad.line);
    EXPECT_THAT(issue.message, HasSubstr(bad.reason));
    EXPECT_THAT(std::string(e.what()), HasSubstr(std::string(bad.file) + ":" + std::to_string(bad.line) + ": "));
  }
}

const std::string kWideRow(SpriteSheet::kMaxSide + 1, 'w');
const std::string kWide = "palette grey\nsprite a\n" + kWideRow + "\n";
std::string tall_text() {
  std::string text = "palette grey\nsprite a\n";
  for (int i = 0; i <= SpriteSheet::kMaxSide; ++i) text += "w\n";
  return text;
}
const std::string kTall = tall_text();

// Lines and columns count from 1, so the x of wxw is in column 2. Faults that show up late still
// point back: a sprite without rows to its sprite line, a pivot or slice that does not fit to its
// own directive, though the rows follow it. An empty last frame is reported at its frame line, but
// one followed by another frame at that second frame line. Keep a single fault in each text, since
// the test accepts exactly one issue.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteSheetErrors,
    ::testing::Values(
        BadInput{"unknown palette char", "palette grey\nsprite a\nwgw\nwxw\n", "test.sprite", 4,
                 "'x' in column 2 is not in the palette of 'a'"},
        BadInput{"colour of another sprite", "sprite a\ncolor r #ff0000\nr\nsprite b\nr\n", "test.sprite", 5,
                 "'r' in column 1 is not in the palette of 'b'"},
        BadInput{"non-ASCII byte", "palette grey\nsprite a\nw\xc3\xa9w\n", "test.sprite", 3, "byte 0xc3 in column 2"},
        BadInput{"ragged rows", "palette grey\nsprite a\nwww\nww\n", "test.sprite", 4,
                 "row is 2 pixels wide, expected 3 like line 3"},
        BadInput{"duplicate name", "palette grey\nsprite a\nw\n\nsprite a\nw\n", "test.sprite", 5,
                 "'a' is already defined at line 2"},
        BadInput{"empty grid", "palette grey\nsprite a\n# nothing yet\n", "test.sprite", 2, "sprite 'a' has no rows"},
        BadInput{"empty grid before the next sprite", "palette grey\nsprite a\nsprite b\nw\n", "test.sprite", 2,
                 "sprite 'a' has no rows"},
        BadInput{"two frame lines in a row", "palette grey\nsprite a\nw\nframe\nframe\nw\n", "test.sprite", 5,
                 "frame 1 has no rows"},
        BadInput{"empty last frame", "palette grey\nsprite a\nw\nframe 1\n", "test.sprite", 4,
                 "frame 1 of 'a' has no rows"},
        BadInput{"frames of different sizes", "palette grey\nsprite a\nww\nww\nframe\nw\nw\n", "test.sprite", 6,
                 "frame 1 of 'a' is 1x2, expected 2x2 like frame 0"},
        BadInput{"wrong frame number", "palette grey\nsprite a\nframe 0\nw\nframe 2\nw\n", "test.sprite", 5,
                 "this is frame 1 of 'a', not frame 2"},
        BadInput{"short colour", "color x #12345\n", "test.sprite", 1, "expected a colour #rrggbb or #rrggbbaa, got '#12345'"},
        BadInput{"colour without hash", "color x ff0000\n", "test.sprite", 1, "expected a colour"},
        BadInput{"colour for the dot", "color . #ffffff\n", "test.sprite", 1, "'.' is always transparent"},
        BadInput{"key of two characters", "color ab #ffffff\n", "test.sprite", 1, "must be a single character"},
        BadInput{"hash as key", "color # #ffffff\n", "test.sprite", 1, "expected 'color C #rrggbb'"},
        BadInput{"row outside a sprite", "palette grey\nwww\n", "test.sprite", 2, "grid row outside a sprite"},
        BadInput{"unknown directive", "palette grey\nsprite a\nsize 3 3\n", "test.sprite", 3, "unknown directive 'size'"},
        BadInput{"row with a space", "palette grey\nsprite a\nw w\n", "test.sprite", 3, "grid rows have no spaces"},
        BadInput{"sprite directive outside a sprite", "pivot 1 1\n", "test.sprite", 1, "'pivot' belongs inside a sprite"},
        BadInput{"pivot outside the grid", "palette grey\nsprite a\npivot 3 0\nww\n", "test.sprite", 3,
                 "pivot lies outside the 2x1 grid"},
        BadInput{"pivot not a number", "palette grey\nsprite a\npivot one 2\nw\n", "test.sprite", 3,
                 "expected two numbers after 'pivot'"},
        BadInput{"pivot not finite", "palette grey\nsprite a\npivot nan 0\nw\n", "test.sprite", 3,
                 "expected two numbers"},
        BadInput{"slice wider than the grid", "palette grey\nsprite a\nslice 2 2 0 0\nwww\n", "test.sprite", 3,
                 "slice margins exceed the 3x1 grid"},
        BadInput{"negative slice", "palette grey\nsprite a\nslice -1\nw\n", "test.sprite", 3, "whole pixels >= 0"},
        BadInput{"turn by an odd angle", "palette grey\nsprite a\nturn 45\nw\n", "test.sprite", 3, "expected 'turn 90'"},
        BadInput{"flip along z", "palette grey\nsprite a\nflip z\nw\n", "test.sprite", 3, "expected 'flip x'"},
        BadInput{"copy of an unknown sprite", "palette grey\nsprite b\nfrom a\n", "test.sprite", 3,
                 "no sprite 'a' earlier in this file"},
        BadInput{"copy after rows", "palette grey\nsprite a\nw\nsprite b\nw\nfrom a\n", "test.sprite", 6,
                 "'from' must come before any rows"},
        BadInput{"rows in a copy", "palette grey\nsprite a\nw\nsprite b\nfrom a\nw\n", "test.sprite", 6,
                 "'b' copies 'a' and cannot have rows"},
        BadInput{"frames in a copy", "palette grey\nsprite a\nw\nsprite b\nfrom a\nframe\n", "test.sprite", 6,
                 "a copied sprite takes its frames"},
        BadInput{"missing palette", "palette neon\n", "test.sprite", 1, "no palette 'neon' (looked for palettes/neon.palette)"},
        BadInput{"palette name with a path", "palette ../../etc/passwd\n", "test.sprite", 1,
                 "palette name '../../etc/passwd' may hold only letters"},
        BadInput{"sprite name with a path", "sprite a/b\n", "test.sprite", 1, "sprite name 'a/b' may hold only"},
        BadInput{"broken shared palette", "sprite a\npalette broken\nw\n", "palettes/broken.palette", 2,
                 "expected 'color C #rrggbb', got 'colour x #000000'"},
        BadInput{"row too wide", kWide.c_str(), "test.sprite", 3, "more than 256"},
        BadInput{"too many rows", kTall.c_str(), "test.sprite", 259, "more than 256 rows"}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
      // GoogleTest wants names of letters, digits and underscores, so "non-ASCII byte" becomes
      // non_ASCII_byte. Names must also be unique, so labels may not differ in punctuation alone.
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SpriteSheet, TooManyFramesAreRefused) {
  std::string text = "palette grey\nsprite a\n";
  // Gives kMaxFrames + 1 frames. The first frame line comes before any row and opens frame 0, so
  // it adds no empty frame.
  for (int i = 0; i <= SpriteSheet::kMaxFrames; ++i) text += "frame\nw\n";
  EXPECT_THROW(parse(text), SpriteError);
}

TEST(SpriteSheet, DecodesPaletteColoursAndTransparency) {
  // Z gets its colour after the row that uses it, so an unknown key cannot be refused as soon as
  // its row is read. The # that begins a colour must not start a comment, and indentation must not
  // add to the width.
  auto sheet = parse(
      "# file palette\n"
      "color r #ff4d5e\n"
      "color h #4da6ff80   # half see-through\n"
      "sprite a\n"
      "  r.h   # indented, with a comment\n"
      "  .Zr\n"
      "color Z #0B0A24\n");  // a colour given after the rows still counts
  ASSERT_EQ(sheet.sprites().size(), 1u);
  const SpriteImage& img = sheet.sprites()[0].frames.at(0);
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 2);
  EXPECT_EQ(img.at(0, 0), rgba(0xff, 0x4d, 0x5e));
  EXPECT_EQ(img.at(1, 0), rgba(0, 0, 0, 0));
  EXPECT_EQ(img.at(2, 0), rgba(0x4d, 0xa6, 0xff, 0x80));
  EXPECT_EQ(img.at(1, 1), rgba(0x0b, 0x0a, 0x24));
  EXPECT_EQ(sheet.sprites()[0].file, "test.sprite");
  EXPECT_EQ(sheet.sprites()[0].line, 4);
}

TEST(SpriteSheet, SpriteColoursOverrideTheFileAndStayWithTheirSprite) {
  // Sprite b loads grey again inside itself, which puts w back to white over the file's red.
  // Sprite c sees red again, because what b loaded ends with b.
  auto sheet = parse(
      "palette grey\n"
      "color w #ff0000\n"  // later lines win over the shared palette
      "sprite a\n"
      "color g #00ff00\n"
      "wg\n"
      "sprite b\n"
      "palette grey\n"  // a shared palette inside one sprite only
      "wg\n"
      "sprite c\n"
      "w\n");
  EXPECT_EQ(sheet.find("a")->frames[0].at(0, 0), rgba(255, 0, 0));
  EXPECT_EQ(sheet.find("a")->frames[0].at(1, 0), rgba(0, 255, 0));
  EXPECT_EQ(sheet.find("b")->frames[0].at(0, 0), rgba(255, 255, 255));
  EXPECT_EQ(sheet.find("b")->frames[0].at(1, 0), rgba(128, 128, 128));
  EXPECT_EQ(sheet.find("c")->frames[0].at(0, 0), rgba(255, 0, 0));
}

TEST(SpriteSheet, AcceptsEveryLineEnding) {
  // The texts use LF, CRLF, CR and a missing final newline. A CR left on a row would be an unknown
  // key, and a last row lost for want of a newline would make the height 1.
  for (const char* text : {"palette grey\nsprite a\nww\ngg\n", "palette grey\r\nsprite a\r\nww\r\ngg\r\n",
                           "palette grey\rsprite a\rww\rgg", "palette grey\nsprite a\nww\ngg"}) {
    auto sheet = parse(text);
    ASSERT_EQ(sheet.sprites().size(), 1u) << text;
    EXPECT_EQ(sheet.sprites()[0].height(), 2);
    EXPECT_EQ(sheet.sprites()[0].frames[0].at(0, 1), rgba(128, 128, 128));
  }
}

TEST(SpriteSheet, PivotDefaultsToTheCentreAndMayBeGiven) {
  // Pivots are measured in pixels from the grid's top-left edge, so the centre of 3x3 is (1.5,
  // 1.5). The far edge still counts as inside: 2 2 is accepted on a 2x2 grid, while the error
  // table refuses 3 0 on a 2x1 one.
  auto sheet = parse(
      "palette grey\n"
      "sprite odd\nwww\nwww\nwww\n"
      "sprite even\nwwww\nwwww\n"
      "sprite given\npivot 0.5 2\nww\nww\n"
      "sprite edge\npivot 2 2\nww\nww\n");
  EXPECT_EQ(sheet.find("odd")->pivot, glm::vec2(1.5f, 1.5f));
  EXPECT_EQ(sheet.find("even")->pivot, glm::vec2(2.0f, 1.0f));
  EXPECT_EQ(sheet.find("given")->pivot, glm::vec2(0.5f, 2.0f));
  EXPECT_EQ(sheet.find("edge")->pivot, glm::vec2(2.0f, 2.0f));
}

TEST(SpriteSheet, FramesKeepTheirOrder) {
  // The first rows form frame 0 with or without a frame line, so two frame lines give blink three
  // frames but counted two. The number is optional, but a wrong one is an error, as the table
  // shows.
  auto sheet = parse(
      "palette grey\n"
      "sprite blink\n"
      "pivot 0 0\n"
      "slice 1\n"
      "w.\n..\n"  // the first frame needs no frame line
      "frame 1\n.w\n..\n"
      "frame\n..\nw.\n"
      "sprite counted\n"
      "frame 0\nw\n"
      "frame 1\ng\n");
  const SpriteDef& blink = *sheet.find("blink");
  ASSERT_EQ(blink.frames.size(), 3u);
  EXPECT_EQ(blink.frames[0].at(0, 0).a, 255);
  EXPECT_EQ(blink.frames[1].at(1, 0).a, 255);
  EXPECT_EQ(blink.frames[2].at(0, 1).a, 255);
  EXPECT_EQ(blink.frames[2].at(0, 0).a, 0);
  EXPECT_EQ(blink.slice_left, 1);
  EXPECT_EQ(blink.slice_bottom, 1);
  const SpriteDef& counted = *sheet.find("counted");
  ASSERT_EQ(counted.frames.size(), 2u);
  EXPECT_EQ(counted.frames[1].at(0, 0), rgba(128, 128, 128));
}

// A 3x2 grid with a marked corner, to follow it through flips and turns.
constexpr const char* kMarked =
    "color r #ff0000\n"
    "color b #0000ff\n"
    "sprite marked\n"
    "pivot 0.5 0.5\n"
    "slice 1 0 0 1\n"
    "r..\n"
    "..b\n";

TEST(SpriteSheet, TurnsAndFlipsMoveGridPivotAndMargins) {
  struct Case {
    const char* transform;
    int width, height;
    int red_x, red_y;  // where the top-left pixel lands
    glm::vec2 pivot;
    int left, right, top, bottom;
  };
  // A pixel is an index and a pivot a point, so they move by different sums: flip x takes red from
  // 0 to 3 - 1 - 0 = 2, but the pivot from 0.5 to 3 - 0.5 = 2.5. Turns go clockwise. For turn 90,
  // red goes to (2 - 1 - 0, 0) = (1, 0) and the pivot to (2 - 0.5, 0.5) = (1.5, 0.5), while the
  // left margin becomes the top one and the bottom margin the left one.
  const Case cases[] = {
      {"", 3, 2, 0, 0, {0.5f, 0.5f}, 1, 0, 0, 1},
      {"flip x", 3, 2, 2, 0, {2.5f, 0.5f}, 0, 1, 0, 1},
      {"flip y", 3, 2, 0, 1, {0.5f, 1.5f}, 1, 0, 1, 0},
      {"turn 90", 2, 3, 1, 0, {1.5f, 0.5f}, 1, 0, 1, 0},
      {"turn 180", 3, 2, 2, 1, {2.5f, 1.5f}, 0, 1, 1, 0},
      {"turn 270", 2, 3, 0, 2, {0.5f, 2.5f}, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform);
    // The transform follows the rows, so it has to act on a grid already given. The empty case
    // adds just a blank line and serves as the baseline.
    auto sheet = parse(std::string(kMarked) + c.transform + "\n");
    const SpriteDef& s = sheet.sprites()[0];
    ASSERT_EQ(s.width(), c.width);
    ASSERT_EQ(s.height(), c.height);
    EXPECT_EQ(s.frames[0].at(c.red_x, c.red_y), rgba(255, 0, 0));
    // The opposite corner holds blue in every orientation.
    EXPECT_EQ(s.frames[0].at(c.width - 1 - c.red_x, c.height - 1 - c.red_y), rgba(0, 0, 255));
    EXPECT_EQ(s.pivot, c.pivot);
    EXPECT_EQ(s.slice_left, c.left);
    EXPECT_EQ(s.slice_right, c.right);
    EXPECT_EQ(s.slice_top, c.top);
    EXPECT_EQ(s.slice_bottom, c.bottom);
  }
}

TEST(SpriteSheet, CopyTakesFramesAndPaletteAndAppliesItsOwnChanges) {
  // Blue replaces h and inherits k, so a copy has to carry the keys of its source and not just
  // finished pixels.
  auto sheet = parse(
      "sprite red\n"
      "color h #ff4d5e\n"
      "color k #5a1030\n"
      "pivot 1 0\n"
      "hk\n"
      "..\n"
      "frame\n"
      "kh\n"
      "..\n"
      "sprite blue\n"
      "from red\n"
      "color h #4da6ff\n"  // a palette variant: only the hull changes
      "turn 180\n");
  const SpriteDef& blue = *sheet.find("blue");
  ASSERT_EQ(blue.frames.size(), 2u);
  // Turned half a turn: the top row is now the bottom row, mirrored.
  EXPECT_EQ(blue.frames[0].at(1, 1), rgba(0x4d, 0xa6, 0xff));
  EXPECT_EQ(blue.frames[0].at(0, 1), rgba(0x5a, 0x10, 0x30));
  EXPECT_EQ(blue.frames[0].at(0, 0).a, 0);
  EXPECT_EQ(blue.frames[1].at(0, 1), rgba(0x4d, 0xa6, 0xff));
  // Half a turn on the 2x2 grid takes the pivot from (1, 0) to (2 - 1, 2 - 0).
  EXPECT_EQ(blue.pivot, glm::vec2(1.0f, 2.0f));
  // The original is untouched.
  EXPECT_EQ(sheet.find("red")->frames[0].at(0, 0), rgba(0xff, 0x4d, 0x5e));
}

TEST(SpriteSheet, CopyOfACopyKeepsEveryChange) {
  // The w of a moves from (0, 0) to (1, 0) in b and on to (1, 1) in c. Had c started from a's own
  // grid, it would end at (0, 1).
  auto sheet = parse(
      "palette grey\n"
      "sprite a\nw.\n..\n"
      "sprite b\nfrom a\nflip x\n"
      "sprite c\nfrom b\nflip y\ncolor w #ff0000\n");
  EXPECT_EQ(sheet.find("b")->frames[0].at(1, 0), rgba(255, 255, 255));
  EXPECT_EQ(sheet.find("c")->frames[0].at(1, 1), rgba(255, 0, 0));
}

}  // namespace
}  // namespace kv
