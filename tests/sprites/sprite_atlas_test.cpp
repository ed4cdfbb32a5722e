/*
 * Builds atlases from sprite text and checks them from the packed pixels up to the lookups used
 * for drawing. Text is parsed into sheets, the sheets are packed into one image, and each frame's
 * rect is then compared with the image it came from. Folder tests take the same path from files on
 * disk, where broken input must surface as a SpriteError listing the places. The last tests cover
 * the wrapper that serves rects to the drawing code, and the checksums and chunk structure of the
 * PNG encoder.
 */
#include "engine/sprite_atlas.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sprite_atlas_source.h"
#include "png_writer.h"

namespace kv {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Sprites of assorted sizes whose every pixel is opaque and tells where it
// came from: red = x, green = y, blue = a per-frame id. Opaque edges are the
// hard case for padding: any bleed or overlap shows.
std::vector<SpriteSheet> assorted_sheets(int count, unsigned seed) {
  // A fixed seed makes the sheet repeatable, so a packing failure can be reproduced. Widths and
  // heights run from 1 to 20 and each sprite has 1 to 3 frames.
  std::mt19937 rng(seed);
  std::string text;
  int id = 1;
  std::string palette;
  for (int s = 0; s < count; ++s) {
    int w = 1 + static_cast<int>(rng() % 20), h = 1 + static_cast<int>(rng() % 20);
    int frames = 1 + static_cast<int>(rng() % 3);
    text += "sprite s" + std::to_string(s) + "\n";
    for (int f = 0; f < frames; ++f, ++id) {
      text += "frame\n";
      // One key per frame: its colour encodes the frame id; the grid itself
      // encodes nothing, so the test compares against the decoded images.
      char key = static_cast<char>('!' + (id % 90));
      // The keys run from '!' to 'z', which includes characters with another role in the text. A
      // '.' would be a transparent pixel and break the rule that every pixel is opaque, so both
      // exceptions become 'Z'.
      if (key == '#' || key == '.') key = 'Z';
      // Every key gets the same black. Reusing a key after 90 frames does no harm, because the
      // colours that matter are written after parsing.
      text += "color " + std::string(1, key) + " #" + "0000" + "00" + "\n";
      for (int y = 0; y < h; ++y) text += std::string(static_cast<std::size_t>(w), key) + "\n";
    }
  }
  auto sheet = SpriteSheet::parse(text, "assorted.sprite");
  // Give every pixel its own colour after parsing, so positions can be read
  // back from the atlas.
  int frame_id = 0;
  // Walks the frames in the order of the text and overwrites the decoded pixels. Blue holds a
  // single byte: 60 sprites of at most 3 frames give up to 180 ids, so it does not wrap, but a
  // much larger count would make ids repeat.
  for (auto& def : sheet.sprites()) {
    for (auto& image : def.frames) {
      ++frame_id;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          image.pixels[static_cast<std::size_t>(y * image.width + x)] =
              Rgba8{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(frame_id), 255};
        }
      }
    }
  }
  return {sheet};
}

// Since x1 and y1 are excluded, two boxes with a.x1 == b.x0 touch without sharing a pixel.
struct Box {
  int x0, y0, x1, y1;  // half-open
};

// Returns the area a frame really occupies: its rect plus the copied edge on each side. With an
// extrude of 1, a 5 x 3 frame at (10, 10) covers 9 to 16 across and 9 to 14 down.
Box cell_of(const SpriteFrame& f) {
  return {f.x - SpriteAtlas::kExtrude, f.y - SpriteAtlas::kExtrude, f.x + f.width + SpriteAtlas::kExtrude,
          f.y + f.height + SpriteAtlas::kExtrude};
}

TEST(SpriteAtlas, PacksFramesWithoutOverlapAndWithPadding) {
  auto sheets = assorted_sheets(60, 7);
  SpriteAtlas atlas = SpriteAtlas::build(sheets);
  ASSERT_EQ(atlas.sprite_count(), 60u);
  auto frames = atlas.all_frames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Box a = cell_of(frames[i]);
    // The cell and a padding ring around it stay inside the image.
    EXPECT_GE(a.x0, SpriteAtlas::kPadding);
    EXPECT_GE(a.y0, SpriteAtlas::kPadding);
    EXPECT_LE(a.x1 + SpriteAtlas::kPadding, atlas.width());
    EXPECT_LE(a.y1 + SpriteAtlas::kPadding, atlas.height());
    for (std::size_t j = i + 1; j < frames.size(); ++j) {
      // Two cells are apart when they are separated along at least one axis by a gap of kPadding.
      // One padding width between neighbours is enough; they do not each need their own.
      Box b = cell_of(frames[j]);
      // Cells grown by the padding may touch but never overlap.
      bool apart = a.x1 + SpriteAtlas::kPadding <= b.x0 || b.x1 + SpriteAtlas::kPadding <= a.x0 ||
                   a.y1 + SpriteAtlas::kPadding <= b.y0 || b.y1 + SpriteAtlas::kPadding <= a.y0;
      // A failed pair ends the test at once and names both frames, because one bad placement would
      // otherwise report many pairs.
      ASSERT_TRUE(apart) << frames[i].name << "/" << frames[i].index << " and " << frames[j].name << "/"
                         << frames[j].index;
    }
  }
}

TEST(SpriteAtlas, EveryFrameLandsWhereItsRectSaysWithExtrudedEdgesAndClearPadding) {
  auto sheets = assorted_sheets(40, 11);
  SpriteAtlas atlas = SpriteAtlas::build(sheets);
  // Marks each atlas pixel that belongs to some frame or its copied edge. What stays unmarked
  // after the loop is the space that must be clear.
  std::vector<bool> owned(static_cast<std::size_t>(atlas.width() * atlas.height()), false);
  for (const auto& def : sheets[0].sprites()) {
    auto frames = atlas.frames(def.name);
    ASSERT_EQ(frames.size(), def.frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const SpriteFrame& r = frames[f];
      const SpriteImage& image = def.frames[f];
      ASSERT_EQ(r.width, image.width);
      ASSERT_EQ(r.height, image.height);
      EXPECT_EQ(r.index, static_cast<int>(f));
      // Texture coordinates lie exactly on the pixel edges of the rect, with no half-pixel inset:
      // x = 64 in an atlas 256 wide gives 0.25. The extruded ring is what protects the edges when
      // a texture is filtered.
      EXPECT_FLOAT_EQ(r.uv_min.x, static_cast<float>(r.x) / static_cast<float>(atlas.width()));
      EXPECT_FLOAT_EQ(r.uv_min.y, static_cast<float>(r.y) / static_cast<float>(atlas.height()));
      EXPECT_FLOAT_EQ(r.uv_max.x, static_cast<float>(r.x + r.width) / static_cast<float>(atlas.width()));
      EXPECT_FLOAT_EQ(r.uv_max.y, static_cast<float>(r.y + r.height) / static_cast<float>(atlas.height()));
      // Inside the rect, and one extruded pixel around it: the nearest pixel
      // of the frame.
      for (int y = -1; y <= image.height; ++y) {
        for (int x = -1; x <= image.width; ++x) {
          // Clamping turns a position outside the frame into the nearest one inside: x = -1 reads
          // column 0 and x = width reads column width - 1. The four corners of the ring therefore
          // repeat the corner pixels.
          int sx = std::clamp(x, 0, image.width - 1), sy = std::clamp(y, 0, image.height - 1);
          ASSERT_EQ(atlas.pixel(r.x + x, r.y + y), image.at(sx, sy)) << def.name << "/" << f << " at " << x << "," << y;
          owned[static_cast<std::size_t>((r.y + y) * atlas.width() + r.x + x)] = true;
        }
      }
    }
  }
  // Everything else, padding included, is transparent.
  for (int y = 0; y < atlas.height(); ++y) {
    for (int x = 0; x < atlas.width(); ++x) {
      if (!owned[static_cast<std::size_t>(y * atlas.width() + x)]) {
        // Only alpha is compared, so the colour stored under a transparent pixel is left open.
        ASSERT_EQ(atlas.pixel(x, y).a, 0) << x << "," << y;
      }
    }
  }
}

TEST(SpriteAtlas, LayoutDependsOnContentNotOnSheetOrder) {
  auto forward = SpriteSheet::parse(
      "color w #ffffff\nsprite a\nwww\nsprite b\nw\nw\nsprite c\nww\nww\n", "one.sprite");
  auto other = SpriteSheet::parse("color w #ffffff\nsprite d\nwwww\n", "two.sprite");
  SpriteAtlas ab = SpriteAtlas::build({forward, other});
  SpriteAtlas ba = SpriteAtlas::build({other, forward});
  // All four sprites are white, so equal pixels alone would not show two names that had traded
  // places of the same size. The positions are therefore compared by name as well.
  EXPECT_EQ(ab.pixels(), ba.pixels());
  for (const char* name : {"a", "b", "c", "d"}) {
    EXPECT_EQ(ab.find(name)->x, ba.find(name)->x) << name;
    EXPECT_EQ(ab.find(name)->y, ba.find(name)->y) << name;
  }
}

TEST(SpriteAtlas, FindsSpritesFramesAndNames) {
  auto sheet = SpriteSheet::parse(
      "color w #ffffff\n"
      "sprite dot\npivot 0 1\nslice 0 1 0 0\nww\n"
      "sprite boom\nframe\nw.\nframe\n.w\nframe\nww\n",
      "f.sprite");
  SpriteAtlas atlas = SpriteAtlas::build({sheet});
  // The names come back sorted, although the sheet defines dot before boom.
  EXPECT_EQ(atlas.names(), (std::vector<std::string>{"boom", "dot"}));
  const SpriteFrame* dot = atlas.find("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->width, 2);
  // The pivot is in pixels and the second slice number is the right margin, as the values 0 1 and
  // 0 1 0 0 in the sheet show.
  EXPECT_EQ(dot->pivot, glm::vec2(0.0f, 1.0f));
  EXPECT_EQ(dot->slice_right, 1);
  auto boom = atlas.frames("boom");
  ASSERT_EQ(boom.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(boom[static_cast<std::size_t>(i)].index, i);
    // Addresses are compared, not contents: find and frames must refer to the same stored frames,
    // lying next to each other in index order.
    EXPECT_EQ(atlas.find("boom", i), &boom[static_cast<std::size_t>(i)]);
  }
  // Frame 1 is drawn as ".w". Its clear left pixel stays part of the rect, so transparent edges
  // are not trimmed and the frames of an animation keep their alignment.
  EXPECT_EQ(atlas.pixel(boom[1].x, boom[1].y).a, 0);
  EXPECT_EQ(atlas.pixel(boom[1].x + 1, boom[1].y).a, 255);
  // The valid indices are 0 to 2. An index past the end, a negative one and an unknown name all
  // give a result the caller can test, without throwing.
  EXPECT_EQ(atlas.find("boom", 3), nullptr);
  EXPECT_EQ(atlas.find("boom", -1), nullptr);
  EXPECT_EQ(atlas.find("nothing"), nullptr);
  EXPECT_TRUE(atlas.frames("nothing").empty());
  EXPECT_EQ(atlas.slot("nothing"), -1);
}

TEST(SpriteAtlas, EmptyInputGivesASmallTransparentImage) {
  // Still an image, so an upload of it never sees a zero size.
  SpriteAtlas atlas = SpriteAtlas::build({});
  EXPECT_EQ(atlas.sprite_count(), 0u);
  ASSERT_GE(atlas.width(), 1);
  ASSERT_GE(atlas.height(), 1);
  EXPECT_LE(atlas.width() * atlas.height(), 16);
  // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits the
  // alpha values only.
  for (std::size_t i = 3; i < atlas.pixels().size(); i += 4) EXPECT_EQ(atlas.pixels()[i], 0);
}

TEST(SpriteAtlas, NameUsedInTwoFilesNamesBoth) {
  auto one = SpriteSheet::parse("color w #ffffff\n\nsprite ship\nw\n", "one.sprite");
  auto two = SpriteSheet::parse("color w #ffffff\nsprite ship\nw\n", "two.sprite");
  try {
    SpriteAtlas::build({one, two});
    // Reached only if build did not throw; it records the failure and leaves the test.
    FAIL() << "duplicate accepted";
  } catch (const SpriteError& e) {
    ASSERT_EQ(e.issues().size(), 1u);
    EXPECT_EQ(e.issues()[0].file, "two.sprite");
    EXPECT_EQ(e.issues()[0].line, 2);
    EXPECT_THAT(e.issues()[0].message, HasSubstr("'ship' is already defined at one.sprite:3"));
  }
}

class SpriteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds the run's seed and the test's name, so tests of this fixture running
    // side by side do not delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("korvane_sprites_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted earlier run may have left under the same name, since extra sprite
    // files would change the results.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "palettes");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& relative, const std::string& text) {
    // Creates the subfolder for names such as bosses/warden.sprite; opening a stream does not
    // create folders.
    fs::create_directories((dir_ / relative).parent_path());
    // Binary mode keeps each "\n" as one byte on every platform. The temporary stream closes at
    // the end of the statement, so the text is on disk before the atlas is loaded.
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(SpriteFolder, LoadsEverySpriteFileWithSharedPalettes) {
  write("palettes/hot.palette", "color r #ff4d5e\n");
  write("ships.sprite", "palette hot\nsprite ship\nr\n");
  // A sprite file in a subfolder is found too, and its palette is named without folder or
  // extension, just as in the top folder. The .txt file must be skipped rather than reported as
  // broken.
  write("bosses/warden.sprite", "palette hot\nsprite warden\nrr\n");
  write("notes.txt", "not a sprite\n");
  SpriteAtlas atlas = SpriteAtlas::load(dir_.string());
  EXPECT_EQ(atlas.names(), (std::vector<std::string>{"ship", "warden"}));
  const SpriteFrame* warden = atlas.find("warden");
  ASSERT_NE(warden, nullptr);
  // Reads the second pixel of "rr", which must have the palette's colour with full alpha because
  // the six-digit colour gives none.
  EXPECT_EQ(atlas.pixel(warden->x + 1, warden->y), (Rgba8{0xff, 0x4d, 0x5e, 0xff}));
}

TEST_F(SpriteFolder, ReportsEveryBrokenFile) {
  write("a.sprite", "sprite a\nq\n");
  write("b.sprite", "color w #ffffff\nsprite b\nww\nw\n");
  write("c.sprite", "color w #ffffff\nsprite c\nw\n");
  try {
    SpriteAtlas::load(dir_.string());
    FAIL() << "broken files accepted";
  } catch (const SpriteError& e) {
    // One exception carries the problems of all files, so loading goes on after the first broken
    // one. The order is by file name, and only the last path part is compared because the folder
    // differs from run to run.
    ASSERT_EQ(e.issues().size(), 2u);
    EXPECT_EQ(fs::path(e.issues()[0].file).filename(), "a.sprite");
    EXPECT_EQ(e.issues()[0].line, 2);
    EXPECT_EQ(fs::path(e.issues()[1].file).filename(), "b.sprite");
    EXPECT_EQ(e.issues()[1].line, 4);
    EXPECT_THAT(e.what(), HasSubstr("b.sprite:4: row is 1 pixels wide, expected 2"));
  }
}

TEST_F(SpriteFolder, MissingFolderIsAnError) {
  // A wrong path must not pass for an empty folder, which would yield a valid but empty atlas.
  EXPECT_THROW(SpriteAtlas::load((dir_ / "nowhere").string()), SpriteError);
}

// The game's own art: it loads, holds what the match asks for, and the
// sprites the code tints are white and grey only.
TEST(GameSprites, WholeFolderLoads) {
  // Declared outside the try block because all the later checks use it.
  SpriteAtlas atlas;
  try {
    atlas = SpriteAtlas::load(std::string(KORVANE_DATA_DIR) + "/sprites");
  } catch (const SpriteError& e) {
    FAIL() << e.what();
  }
  struct Want {
    const char* name;
    std::size_t min_frames;
  };
  // The counts are lower bounds, so the art may gain animation frames without a change here.
  for (Want want : {Want{"ship_red", 1}, {"ship_blue", 1}, {"ship_flash", 1}, {"shot_round", 1}, {"shot_long", 1},
                    {"shot_snowball", 1}, {"shot_boss", 1}, {"shot_hit", 2}, {"shot_shatter", 2}, {"explosion", 6},
                    {"shockwave", 1}, {"life_red", 1}, {"life_blue", 1}, {"life_shared", 1}, {"life_detail", 1},
                    {"life_shadow", 1}, {"life_slot", 1}, {"wall", 1}, {"wall_glow", 1}, {"wall_border", 1}, {"button", 1},
                    {"button_pressed", 1}, {"button_left", 1}, {"button_right", 1}, {"panel", 1}, {"arrow", 1}, {"banner_dot", 1}, {"spark", 1},
                    {"spark_small", 1}, {"heart", 1}, {"ticket", 1}, {"coupon", 1}}) {
    SCOPED_TRACE(want.name);
    auto frames = atlas.frames(want.name);
    EXPECT_GE(frames.size(), want.min_frames);
  }
  // A missing name would give an empty loop and pass unnoticed. Each name here also stands in the
  // list above, which requires at least one frame, so a new tinted sprite should be added to both.
  for (const char* tinted : {"shot_round", "shot_long", "shot_snowball", "shot_boss", "shot_hit", "shot_shatter",
                             "shockwave", "wall_glow", "wall_border", "spark", "spark_small", "banner_dot", "life_shadow",
                             "life_detail", "button", "button_pressed", "button_left", "button_right", "arrow",
                             "ship_flash"}) {
    for (const SpriteFrame& f : atlas.frames(tinted)) {
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          Rgba8 p = atlas.pixel(f.x + x, f.y + y);
          // Colour under a fully transparent pixel is not drawn, so it may have any value.
          if (p.a == 0) continue;
          ASSERT_TRUE(p.r == p.g && p.g == p.b) << tinted << "/" << f.index << " at " << x << "," << y;
        }
      }
    }
  }
  // Sliced sprites declare margins the drawing code can use.
  for (const char* sliced : {"button", "button_pressed", "panel"}) {
    const SpriteFrame* f = atlas.find(sliced);
    ASSERT_NE(f, nullptr);
    // The sum only requires one non-zero margin, so a sprite may stretch along a single axis.
    EXPECT_GT(f->slice_left + f->slice_right + f->slice_top + f->slice_bottom, 0) << sliced;
  }
  // The two ships are the same shape: Blue is Red turned half a turn.
  const SpriteFrame* red = atlas.find("ship_red");
  const SpriteFrame* blue = atlas.find("ship_blue");
  ASSERT_EQ(red->width, blue->width);
  ASSERT_EQ(red->height, blue->height);
  for (int y = 0; y < red->height; ++y) {
    for (int x = 0; x < red->width; ++x) {
      // Half a turn maps (x, y) to (width - 1 - x, height - 1 - y): in a sprite 5 wide, column 0
      // is compared with column 4. Only alpha is compared, because the shapes must match while the
      // colours differ.
      EXPECT_EQ(atlas.pixel(red->x + x, red->y + y).a,
                atlas.pixel(blue->x + red->width - 1 - x, blue->y + red->height - 1 - y).a);
    }
  }
}

TEST(SpriteAtlasSource, ServesRectsForTheDrawingCode) {
  auto sheet = SpriteSheet::parse("color w #ffffff\nsprite a\nslice 1\nww\nww\nsprite b\nw\nframe\nw\n", "s.sprite");
  SpriteAtlasSource source(SpriteAtlas::build({sheet}));
  const SpriteRect* a = source.find("a");
  ASSERT_NE(a, nullptr);
  const SpriteFrame* fa = source.atlas().find("a");
  EXPECT_EQ(a->uv_min, fa->uv_min);
  EXPECT_EQ(a->uv_max, fa->uv_max);
  // The sheet sets no pivot for a, so it gets the middle of the 2 x 2 sprite in pixels.
  EXPECT_EQ(a->pivot, glm::vec2(1.0f, 1.0f));
  EXPECT_TRUE(a->sliced());
  EXPECT_EQ(source.frame_count("b"), 2);
  EXPECT_EQ(source.frame_count("none"), 0);
  EXPECT_NE(source.find("b", 1), nullptr);
  EXPECT_EQ(source.find("b", 2), nullptr);
  EXPECT_EQ(source.atlas_width(), source.atlas().width());
  // Equal addresses show that the drawing code reads the atlas's own pixel memory and not a copy.
  EXPECT_EQ(source.atlas_pixels(), source.atlas().pixels().data());

  // A change of version is how a user of the source can notice new contents. Only a difference is
  // required, not a step of one. The pointers a and fa belong to the old atlas and are not used
  // after the replacement.
  std::uint64_t before = source.version();
  source.replace(SpriteAtlas::build({SpriteSheet::parse("color w #ffffff\nsprite c\nw\n", "t.sprite")}));
  EXPECT_NE(source.version(), before);
  EXPECT_EQ(source.find("a"), nullptr);
  EXPECT_NE(source.find("c"), nullptr);
}

TEST(PngWriter, ChecksumsAndLayoutFollowThePngFormat) {
  const std::string digits = "123456789";
  // Both inputs are widely used check strings with known results, so the checksums are tested
  // independently of the encoder that uses them.
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xcbf43926u);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11e60398u);

  // 300 x 300 RGBA is more than one stored deflate block (65535 bytes).
  const int w = 300, h = 300;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 7);
  auto png = encode_png(rgba.data(), w, h);
  // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 for the length, 4 for the type, 13 of
  // data and 4 for the CRC.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // Walk the chunks: each length and CRC must be right, ending with IEND.
  std::size_t pos = 8;
  std::vector<std::string> types;
  std::size_t idat = 0;
  // Twelve bytes is the size of a chunk without data, so the loop reads a header only when one can
  // fit.
  while (pos + 12 <= png.size()) {
    // PNG stores its numbers with the highest byte first, whatever the platform uses.
    std::uint32_t len = static_cast<std::uint32_t>(png[pos] << 24 | png[pos + 1] << 16 | png[pos + 2] << 8 | png[pos + 3]);
    // Checked before the chunk is read, so a wrong length stops the test instead of reading past
    // the end.
    ASSERT_LE(pos + 12 + len, png.size());
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(pos + 4), png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
    std::size_t c = pos + 8 + len;
    std::uint32_t crc = static_cast<std::uint32_t>(png[c] << 24 | png[c + 1] << 16 | png[c + 2] << 8 | png[c + 3]);
    // The CRC covers the type and the data but not the length field, hence the start at pos + 4
    // and the size len + 4.
    EXPECT_EQ(crc, crc32(png.data() + pos + 4, len + 4)) << types.back();
    if (types.back() == "IDAT") idat = len;
    pos = c + 4;
  }
  // The last chunk must end exactly at the end of the data, with nothing behind it.
  EXPECT_EQ(pos, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // zlib header, the raw rows with a filter byte each, five bytes per block
  // and the Adler-32.
  std::size_t raw = static_cast<std::size_t>(h) * (static_cast<std::size_t>(w) * 4 + 1);
  // Rounds up to whole blocks: 300 rows of 1201 bytes are 360300 bytes, which need 6 blocks. The
  // expected size is then 2 + 360300 + 30 + 4 = 360336.
  std::size_t blocks = (raw + 65534) / 65535;
  EXPECT_EQ(idat, 2 + raw + 5 * blocks + 4);
}

}  // namespace
}  // namespace kv
