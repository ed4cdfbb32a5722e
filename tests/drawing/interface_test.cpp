/*
 * Builds draw lists from small worlds and compares the resulting vertices with hand-computed
 * geometry: partial fills, nine-slice panels and children placed by layout rows. It also checks
 * pixel textures up to their hand-over to the backend, and colour parsing and mixing. Tests on one
 * fixture share a pattern: set up images, call build(), then read list_, whose contents each build
 * replaces. Canvas y points up while UV and uploaded rows run from the top, so several
 * expectations flip the vertical axis.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/draw_list.h"
#include "engine/image.h"
#include "engine/layout_row.h"
#include "engine/pixel_texture.h"
#include "engine/text.h"
#include "engine/world.h"
#include "fakes.h"

namespace kv {
namespace {

// Supplies a world with fake sprites and a recording backend; objects created through image()
// belong to the world.
class InterfaceTest : public ::testing::Test {
 protected:
  InterfaceTest() : scope_(world_) {}
  Image* image(glm::vec2 size, GameObject* parent = nullptr, const char* name = "image") {
    Image* i = world_.create_object(name, parent)->add_component<Image>();
    i->size = size;
    return i;
  }
  void build() { list_.build(world_, &sprites_, &backend_); }
  glm::vec2 min_position() const {
    // On an empty list this start value comes back unchanged, so check that there are vertices
    // before trusting the extent.
    glm::vec2 m(1e9f);
    for (const auto& v : list_.vertices()) m = glm::min(m, v.position);
    return m;
  }
  glm::vec2 max_position() const {
    glm::vec2 m(-1e9f);
    for (const auto& v : list_.vertices()) m = glm::max(m, v.position);
    return m;
  }

  World world_;
  World::Scope scope_;
  test::FakeSprites sprites_;
  test::RecordingBackend backend_;
  DrawList list_;
};

TEST_F(InterfaceTest, LinearFillsKeepTheFilledPartWithMatchingUVs) {
  struct Case {
    FillMethod method;
    FillOrigin origin;
    float amount;
    glm::vec2 lo, hi;  // expected extent of the drawn quad
  };
  // The image covers x from -100 to 100 and y from -50 to 50. A quarter from the left keeps 0.25 *
  // 200 = 50 units, up to x = -50; a tenth from the top keeps 10 units, from y = 40.
  const Case cases[] = {
      {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {-100, -50}, {-50, 50}},
      {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {50, -50}, {100, 50}},
      {FillMethod::Vertical, FillOrigin::Bottom, 0.5f, {-100, -50}, {100, 0}},
      {FillMethod::Vertical, FillOrigin::Top, 0.1f, {-100, 40}, {100, 50}},
      {FillMethod::Horizontal, FillOrigin::Left, 1.5f, {-100, -50}, {100, 50}},  // clamped to full
  };
  sprites_.add("bar", 8, 4);
  Image* img = image({200, 100});
  img->sprite = "bar";
  for (const Case& c : cases) {
    img->fill_method = c.method;
    img->fill_origin = c.origin;
    img->fill_amount = c.amount;
    build();
    ASSERT_EQ(list_.vertices().size(), 4u);
    EXPECT_NEAR(min_position().x, c.lo.x, 1e-3f);
    EXPECT_NEAR(min_position().y, c.lo.y, 1e-3f);
    EXPECT_NEAR(max_position().x, c.hi.x, 1e-3f);
    EXPECT_NEAR(max_position().y, c.hi.y, 1e-3f);
    for (const auto& v : list_.vertices()) {
      // UVs follow position over the full image, so a fill crops the sprite instead of squeezing
      // it: an edge at x = -50 has u = 50 / 200 = 0.25.
      EXPECT_NEAR(v.uv.x, (v.position.x + 100) / 200, 1e-4f);
      EXPECT_NEAR(v.uv.y, 1.0f - (v.position.y + 50) / 100, 1e-4f);  // UV rows from the top
    }
  }
  // An empty fill emits no vertices at all, not a quad without area.
  img->fill_amount = 0.0f;
  build();
  EXPECT_TRUE(list_.vertices().empty());
}

TEST_F(InterfaceTest, RadialFillSweepsFromItsOriginInTheChosenDirection) {
  struct Case {
    FillOrigin origin;
    bool clockwise;
    float amount;
    float area;
    glm::vec2 lo, hi;
  };
  // On a 100 x 100 square each eighth of a turn covers an eighth of the area, so the expected area
  // is amount * 10000. Clockwise from the bottom heads left; an eighth ends exactly at the corner,
  // a triangle of 50 * 50 / 2 = 1250.
  const Case cases[] = {
      {FillOrigin::Bottom, true, 0.25f, 2500, {-50, -50}, {0, 0}},   // bottom-left quadrant
      {FillOrigin::Bottom, false, 0.25f, 2500, {0, -50}, {50, 0}},   // bottom-right quadrant
      {FillOrigin::Top, true, 0.5f, 5000, {0, -50}, {50, 50}},       // right half
      {FillOrigin::Bottom, true, 0.125f, 1250, {-50, -50}, {0, 0}},  // one triangle to the corner
      {FillOrigin::Left, true, 0.75f, 7500, {-50, -50}, {50, 50}},
  };
  Image* img = image({100, 100});
  img->fill_method = FillMethod::Radial360;
  for (const Case& c : cases) {
    img->fill_origin = c.origin;
    img->fill_clockwise = c.clockwise;
    img->fill_amount = c.amount;
    build();
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.origin) << " " << c.clockwise << " " << c.amount);
    // The extent alone is not enough: an eighth and a quarter from the bottom share the same
    // bounds, and three quarters already spans the whole square.
    EXPECT_NEAR(test::total_area(list_), c.area, 0.5f);
    EXPECT_NEAR(min_position().x, c.lo.x, 1e-3f);
    EXPECT_NEAR(min_position().y, c.lo.y, 1e-3f);
    EXPECT_NEAR(max_position().x, c.hi.x, 1e-3f);
    EXPECT_NEAR(max_position().y, c.hi.y, 1e-3f);
  }
}

TEST_F(InterfaceTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  SpriteRect& r = sprites_.add("panel", 12, 12);
  // The borders are set on the stored rect itself, through the reference that add() returns.
  r.slice_left = r.slice_right = r.slice_top = r.slice_bottom = 4;
  Image* img = image({300, 200});
  img->sprite = "panel";
  img->slice_units_per_pixel = 10;  // corners of 40 units
  build();
  // Nine quads of four vertices each; neighbouring quads do not share vertices.
  ASSERT_EQ(list_.vertices().size(), 36u);
  std::set<float> xs, ys, us;
  for (const auto& v : list_.vertices()) {
    xs.insert(v.position.x);
    ys.insert(v.position.y);
    // The set compares floats exactly, so nearly equal values are first rounded to a common grid.
    // The cuts at 4 / 12 and 8 / 12 land on 1000 / 3000 and 2000 / 3000.
    us.insert(std::round(v.uv.x * 3000) / 3000);
  }
  EXPECT_EQ(xs, (std::set<float>{-150, -110, 110, 150}));
  EXPECT_EQ(ys, (std::set<float>{-100, -60, 60, 100}));
  EXPECT_EQ(us, (std::set<float>{0, 1000.0f / 3000, 2000.0f / 3000, 1}));
  // Together with the outer edges, a total equal to the full rect shows that the patches leave no
  // gaps and do not overlap.
  EXPECT_NEAR(test::total_area(list_), 300.0f * 200.0f, 0.5f);

  // Smaller than its corners: the borders shrink together and the middle column vanishes.
  img->size = {60, 200};
  build();
  xs.clear();
  for (const auto& v : list_.vertices()) xs.insert(v.position.x);
  // Two borders of 40 need 80 units but only 60 are there, so each becomes 30 and they meet at x =
  // 0. Without the middle column six quads remain, hence 24 vertices.
  EXPECT_EQ(xs, (std::set<float>{-30, 0, 30}));
  EXPECT_EQ(list_.vertices().size(), 24u);

  img->sliced = false;
  build();
  EXPECT_EQ(list_.vertices().size(), 4u);
}

TEST_F(InterfaceTest, LayoutRowsPlaceActiveChildrenByAlignmentSpacingAndPadding) {
  GameObject* row_object = world_.create_object("row");
  LayoutRow* row = row_object->add_component<LayoutRow>();
  row->size = {600, 100};
  row->spacing = 10;
  row->padding_left = 20;
  std::vector<Image*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(image({100, 40}, row_object, "cell"));
  // An inactive child takes up neither width nor spacing, so the row lays out three cells: 3 * 100
  // + 2 * 10 = 320 units.
  cells[1]->game_object().set_active(false);

  struct Case {
    HAlign h;
    VAlign v;
    std::vector<float> xs;
    float y;
  };
  // Left: the first centre is -300 + 20 + 50 = -230 and the next follow 110 apart. Centre: the
  // padded rect has its middle at 10, so the cells start at 10 - 160 = -150 and the first centre
  // is -100. Top: 50 - 20 = 30.
  const std::vector<Case> cases = {
      {HAlign::Left, VAlign::Middle, {-230, -120, -10}, 0},
      {HAlign::Center, VAlign::Top, {-100, 10, 120}, 30},  // padded rect is [-280, 300]
      {HAlign::Right, VAlign::Bottom, {30, 140, 250}, -30},
  };
  for (const Case& c : cases) {
    row->align_h = c.h;
    row->align_v = c.v;
    row->apply();
    std::vector<float> xs;
    for (Image* cell : cells)
      if (cell->game_object().active_self()) {
        xs.push_back(cell->transform().local_position().x);
        EXPECT_FLOAT_EQ(cell->transform().local_position().y, c.y);
      }
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_EQ(xs, c.xs);
  }

  // A vertical column of a text box and a nested row, top-aligned with padding.
  GameObject* column_object = world_.create_object("column");
  LayoutRow* column = column_object->add_component<LayoutRow>();
  column->direction = LayoutDirection::Vertical;
  column->size = {200, 400};
  column->padding_top = 10;
  column->spacing = 5;
  column->align_v = VAlign::Top;
  Text* text = world_.create_object("text", column_object)->add_component<Text>();
  text->size = {200, 50};
  GameObject* nested = world_.create_object("nested", column_object);
  // No size is set on this row; the column reckons with the height of its content, 30.
  nested->add_component<LayoutRow>();
  image({50, 30}, nested);
  image({50, 30}, nested);
  // The renderer applies rows before drawing.
  build();
  // Measured down from the column's top edge at 400 / 2 = 200: the padding, then half the text's
  // height.
  EXPECT_FLOAT_EQ(text->transform().local_position().y, 200 - 10 - 25);
  // Below the padding come the full text, the spacing and half the nested row, which gives 120.
  EXPECT_FLOAT_EQ(nested->transform().local_position().y, 200 - 10 - 50 - 5 - 15);
  EXPECT_EQ(nested->get_component<LayoutRow>()->content_size(), glm::vec2(100, 30));
}

TEST_F(InterfaceTest, PixelTexturesWriteBottomUpAndUploadOnlyAfterApply) {
  auto tex = PixelTexture::create(4, 3);
  tex->set_pixel(0, 0, Color::rgb8(255, 0, 0));
  tex->set_pixel(3, 2, Color::rgb8(0, 0, 255));
  // Valid columns are 0 to 3, so x = 4 is the first one outside.
  tex->set_pixel(4, 0, Color::white());  // outside: ignored
  EXPECT_EQ(tex->get_pixel(0, 0), Color::rgb8(255, 0, 0));
  EXPECT_EQ(tex->get_pixel(-1, 0), Color::clear());
  // Bottom-left is the last row of the uploaded image, top-right the first.
  EXPECT_EQ(tex->pixels_top_down()[2 * 4 + 0], Color::rgb8(255, 0, 0).to_rgba32());
  // Row y is stored at height - 1 - y, so y = 2 of 3 becomes row 0 and y = 0 becomes row 2.
  EXPECT_EQ(tex->pixels_top_down()[0 * 4 + 3], Color::rgb8(0, 0, 255).to_rgba32());

  Image* img = image({40, 30});
  img->texture = tex;
  build();
  const std::uint64_t first = tex->version();
  build();
  tex->fill(Color::black());
  tex->apply();
  build();
  // The backend is handed the texture on every build, changed or not. The version tells the cases
  // apart: it stays the same over two builds and rises after fill and apply.
  ASSERT_EQ(backend_.uploaded_versions.size(), 3u);
  EXPECT_EQ(backend_.uploaded_versions[0], first);
  EXPECT_EQ(backend_.uploaded_versions[1], first);
  EXPECT_GT(backend_.uploaded_versions[2], first);
  ASSERT_FALSE(list_.batches().empty());
  EXPECT_EQ(list_.batches()[0].texture, (TextureRef{TextureRef::Kind::Pixel, tex->id()}));
}

TEST(ColorTest, ParsesHexAndMixes) {
  EXPECT_EQ(Color::from_hex("#ff4d5e"), Color::rgb8(0xff, 0x4d, 0x5e));
  // The leading # is optional, and a fourth pair of digits sets alpha.
  EXPECT_EQ(Color::from_hex("0b0a2480"), Color::rgb8(0x0b, 0x0a, 0x24, 0x80));
  EXPECT_FALSE(Color::parse_hex("#12345").has_value());
  EXPECT_FALSE(Color::parse_hex("#12345g").has_value());
  // Where parse_hex returns no value, from_hex falls back to opaque magenta.
  EXPECT_EQ(Color::from_hex("nonsense"), Color(1, 0, 1, 1));
  // The factor is clamped to 1, so the mix does not overshoot the second colour.
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 2.0f), Color::white());
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::from_rgba32(Color::rgb8(1, 2, 3, 4).to_rgba32()), Color::rgb8(1, 2, 3, 4));
}

}  // namespace
}  // namespace kv
