/*
 * Checks how the drawables of a world become a sorted list of items with vertices, indices and
 * batches. The tests arrange objects, call build and read the result back from the list; one also
 * submits it to a recording backend. Fake sprites and text measurements have known sizes, so
 * positions and areas can be worked out by hand. Neighbouring items may share a batch, so the
 * helpers find an item's geometry by its vertex range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/canvas_group.h"
#include "engine/draw_list.h"
#include "engine/image.h"
#include "engine/sprite_mask.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/world.h"
#include "fakes.h"

namespace kv {
namespace {

class DrawListTest : public ::testing::Test {
 protected:
  DrawListTest() : scope_(world_) { sprites_.add("ship", 10, 10); }

  Image* image(const char* name, GameObject* parent = nullptr, int layer = 0, int order = 0) {
    GameObject* o = world_.create_object(name, parent);
    Image* i = o->add_component<Image>();
    i->sorting_layer = layer;
    i->order_in_layer = order;
    return i;
  }
  SpriteRenderer* sprite(const char* name, GameObject* parent = nullptr) {
    GameObject* o = world_.create_object(name, parent);
    SpriteRenderer* s = o->add_component<SpriteRenderer>();
    s->sprite = "ship";
    return s;
  }
  void build() { list_.build(world_, &sprites_, &backend_); }
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (const DrawItem& item : list_.items()) names.push_back(item.drawable->game_object().name());
    return names;
  }
  // Summed area of the triangles of item i, in canvas units squared.
  float area_of_item(std::size_t i) const {
    // The offset at i + 1 is the end of item i. It exists for the last item too, where it marks
    // the end of all vertices.
    const std::uint32_t first = list_.item_first_vertex(i), last = list_.item_first_vertex(i + 1);
    float area = 0;
    for (const DrawBatch& b : list_.batches())
      for (std::uint32_t k = 0; k < b.index_count; k += 3) {
        // Indices count from the start of their batch, so the batch's first vertex has to be added
        // to reach the shared vertex array.
        const auto at = [&](std::uint32_t n) {
          return list_.vertices()[b.first_vertex + static_cast<std::uint32_t>(list_.indices()[b.first_index + k + n])];
        };
        // A triangle is assigned to the item whose range holds its first corner, which skips the
        // other items in the same batch.
        const std::uint32_t v0 = b.first_vertex + static_cast<std::uint32_t>(list_.indices()[b.first_index + k]);
        if (v0 < first || v0 >= last) continue;
        const glm::vec2 a = at(0).position, c = at(1).position, d = at(2).position;
        // Half the absolute cross product of two sides, so the winding doesn't matter: corners (0,
        // 0), (60, 0) and (0, 60) give 1800.
        area += std::abs((c.x - a.x) * (d.y - a.y) - (c.y - a.y) * (d.x - a.x)) * 0.5f;
      }
    return area;
  }
  // Returns a copy, which stays usable after the next build refills the list.
  std::vector<DrawVertex> vertices_of_item(std::size_t i) const {
    return {list_.vertices().begin() + list_.item_first_vertex(i), list_.vertices().begin() + list_.item_first_vertex(i + 1)};
  }

  World world_;
  World::Scope scope_;
  test::FakeSprites sprites_;
  test::RecordingBackend backend_;
  DrawList list_;
};

TEST_F(DrawListTest, SortsByLayerThenOrderThenHierarchy) {
  Image* root1 = image("root1");
  image("child1", &root1->game_object());
  Image* child2 = image("child2", &root1->game_object());
  image("root2");
  // The layer outweighs the order: order -5 in layer 2 is still drawn last, and order 100 in layer
  // -1 first.
  image("top", nullptr, 2, -5);
  image("later order", nullptr, 0, 3);
  image("below", nullptr, -1, 100);
  build();
  EXPECT_EQ(order(), (std::vector<std::string>{"below", "root1", "child1", "child2", "root2", "later order", "top"}));

  // Child order, not creation order, decides among siblings.
  child2->game_object().set_sibling_index(0);
  build();
  EXPECT_EQ(order(), (std::vector<std::string>{"below", "root1", "child2", "child1", "root2", "later order", "top"}));
}

TEST_F(DrawListTest, SkipsInactiveObjectsTheirChildrenAndDisabledDrawables) {
  Image* parent = image("parent");
  image("child", &parent->game_object());
  Image* off = image("disabled");
  image("shown");
  // The child stays active itself and is left out only because of its parent. The other image
  // keeps its object active and has just the component disabled.
  parent->game_object().set_active(false);
  off->set_enabled(false);
  build();
  EXPECT_EQ(order(), (std::vector<std::string>{"shown"}));
}

TEST_F(DrawListTest, NestedGroupsMultiplyAlphaAndADisabledGroupCountsForNothing) {
  GameObject* outer = world_.create_object("outer");
  outer->add_component<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = world_.create_object("inner", outer);
  inner->add_component<CanvasGroup>()->alpha = 0.5f;
  GameObject* off = world_.create_object("off", inner);
  // An alpha of 0 would wipe out the image if this disabled group were counted.
  off->add_component<CanvasGroup>()->alpha = 0.0f;
  off->get_component<CanvasGroup>()->set_enabled(false);
  Image* img = image("img", off);
  img->color = Color(1, 0, 0, 0.8f);
  build();
  ASSERT_EQ(list_.items().size(), 1u);
  // 0.5 * 0.5 from the two enabled groups times the image's own 0.8 is 0.2.
  for (const DrawVertex& v : vertices_of_item(0)) EXPECT_NEAR(v.color.a, 0.2f, 1e-5f);
}

TEST_F(DrawListTest, ATurnAboutYNarrowsAndAHalfTurnAboutZTurnsUpsideDown) {
  SpriteRenderer* s = sprite("ship");  // 10 px at 12 units per pixel: 120 wide
  // Seen from the front the width shrinks by the cosine of the turn: 120 * cos 60 = 60.
  s->game_object().transform().set_local_euler({0, 60, 0});
  build();
  auto v = vertices_of_item(0);
  ASSERT_EQ(v.size(), 4u);
  float lo = 1e9f, hi = -1e9f;
  for (const auto& p : v) {
    lo = std::min(lo, p.position.x);
    hi = std::max(hi, p.position.x);
  }
  EXPECT_NEAR(hi - lo, 60.0f, 1e-3f);

  s->game_object().transform().set_local_euler({0, 0, 180});
  // The corner at (-60, -60) turns to (60, 60) and then moves with the object to (160, 260).
  s->game_object().transform().set_local_position(glm::vec3(100, 200, 0));
  build();
  v = vertices_of_item(0);
  // The bottom-left corner of the sprite lands at the top right.
  EXPECT_NEAR(v[0].position.x, 160.0f, 1e-3f);
  EXPECT_NEAR(v[0].position.y, 260.0f, 1e-3f);
  // The texture coordinate travels with its corner, so the picture itself is upside down. v is 1
  // at the sprite's bottom edge.
  EXPECT_EQ(v[0].uv, glm::vec2(0, 1));
}

TEST_F(DrawListTest, MasksClipByInteractionAndLayerRange) {
  struct Case {
    MaskInteraction interaction;
    int mask_min_layer;
    float expected_area;
  };
  // A 120 x 120 sprite at the origin, a 60 x 60 mask centred on its top-right quadrant corner.
  const Case cases[] = {
      {MaskInteraction::None, INT_MIN, 14400.0f},
      {MaskInteraction::VisibleInsideMask, INT_MIN, 60.0f * 60.0f},
      {MaskInteraction::VisibleOutsideMask, INT_MIN, 14400.0f - 3600.0f},
      {MaskInteraction::VisibleInsideMask, 1, 0.0f},       // mask ignores layer 0
      {MaskInteraction::VisibleOutsideMask, 1, 14400.0f},  // nothing to cut away
  };
  SpriteRenderer* s = sprite("ship");
  GameObject* m = world_.create_object("mask");
  SpriteMask* mask = m->add_component<SpriteMask>();
  mask->size = {60, 60};
  // The mask covers 0 to 60 on both axes, exactly a quarter of the sprite.
  m->transform().set_local_position(glm::vec2(30, 30));
  for (const Case& c : cases) {
    s->mask_interaction = c.interaction;
    // The sprite is in layer 0, so a minimum of 1 takes the mask out of play. An inside sprite
    // then shows nothing and an outside sprite shows whole.
    mask->min_sorting_layer = c.mask_min_layer;
    build();
    // The item stays in the list even when the mask leaves none of it visible.
    ASSERT_EQ(list_.items().size(), 1u);
    // Cutting the quarter away leaves an L shape, which a single quad can't cover, so the summed
    // area is compared and not a number of vertices.
    EXPECT_NEAR(area_of_item(0), c.expected_area, 0.5f) << static_cast<int>(c.interaction) << " " << c.mask_min_layer;
    for (const DrawVertex& v : vertices_of_item(0)) {
      if (c.interaction == MaskInteraction::VisibleInsideMask) {
        EXPECT_GE(v.position.x, -1e-3f);
        EXPECT_GE(v.position.y, -1e-3f);
      }
      // UVs follow the clipped positions: x = -60 is u = 0, x = 60 is u = 1.
      EXPECT_NEAR(v.uv.x, (v.position.x + 60.0f) / 120.0f, 1e-4f);
    }
  }
}

TEST_F(DrawListTest, MergesNeighboursWithOneTextureIntoOneBatch) {
  sprite("a");
  sprite("b");
  image("plain");  // no sprite: untextured
  sprite("c");
  sprite("d");
  build();
  // The untextured image is drawn between the two pairs, so c and d can't join the batch of a and
  // b without changing the draw order. A pair is two quads of 6 indices, which makes 12.
  ASSERT_EQ(list_.batches().size(), 3u);
  EXPECT_EQ(list_.batches()[0].index_count, 12u);
  EXPECT_EQ(list_.batches()[1].texture.kind, TextureRef::Kind::None);
  list_.submit(backend_, Color::black());
  ASSERT_EQ(backend_.calls.size(), 3u);
  // Each call's indices address its own vertices.
  for (const auto& call : backend_.calls)
    for (int i : call.indices) EXPECT_LT(static_cast<std::size_t>(i), call.vertices.size());
}

TEST_F(DrawListTest, ASteadyFrameReusesItsBuffers) {
  for (int i = 0; i < 50; ++i) sprite("s");
  build();
  // The addresses are kept to compare after a second build of the same scene: a buffer that had
  // been reallocated would normally have moved.
  const void* vertices = list_.vertices().data();
  const void* items = list_.items().data();
  const void* batches = list_.batches().data();
  build();
  EXPECT_EQ(list_.vertices().data(), vertices);
  EXPECT_EQ(list_.items().data(), items);
  EXPECT_EQ(list_.batches().data(), batches);
  // 50 sprites of 4 vertices each; the second build replaces the first one's contents and doesn't
  // add to them.
  EXPECT_EQ(list_.vertices().size(), 200u);
}

TEST_F(DrawListTest, TextIsPlacedByAlignmentInItsBox) {
  GameObject* o = world_.create_object("label");
  Text* t = o->add_component<Text>();
  t->text = "ABCDE";  // the fake measures 100 x 40
  t->font_size = 40;
  t->size = {400, 200};
  struct Case {
    HAlign h;
    VAlign v;
    glm::vec2 bottom_left;
  };
  // The 400 x 200 box is centred on the object, spanning -200 to 200 and -100 to 100. Top left
  // puts the text's lower edge at 100 - 40 = 60, and bottom right puts its left edge at 200 - 100
  // = 100.
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, {-200, 60}},
      {HAlign::Center, VAlign::Middle, {-50, -20}},
      {HAlign::Right, VAlign::Bottom, {100, -100}},
  };
  for (const Case& c : cases) {
    t->align_h = c.h;
    t->align_v = c.v;
    build();
    auto v = vertices_of_item(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].position.x, c.bottom_left.x, 1e-3f);
    EXPECT_NEAR(v[0].position.y, c.bottom_left.y, 1e-3f);
  }
  // Without a backend texts draw nothing rather than guess a size.
  list_.build(world_, &sprites_, nullptr);
  EXPECT_EQ(list_.vertices().size(), 0u);
}

}  // namespace
}  // namespace kv
