/*
 * Checks the axis-aligned bounds a box collider gets from its size, offset and transform chain,
 * and the signed distance between two such bounds. Tables of worked cases drive the tests, with a
 * small tolerance for the rounding that turns bring in. No frame is stepped here, so a query right
 * after a change must already show it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/box_collider.h"
#include "engine/world.h"

namespace kv {
namespace {

TEST(BoxColliderTest, BoundsFollowTheWorldTransformProjectedOntoThePlane) {
  World world;
  World::Scope scope(world);
  GameObject* parent = world.create_object("parent");
  parent->transform().set_local_position(glm::vec2{100, 0});
  parent->transform().set_local_scale(glm::vec3(2, 1, 1));
  GameObject* o = world.create_object("box", parent);
  o->transform().set_local_position(glm::vec2{10, 20});
  BoxCollider* box = o->add_component<BoxCollider>();
  box->set_size({40, 20});
  box->set_offset({5, 0});

  struct Case {
    glm::vec3 euler;
    glm::vec2 min, max;
  };
  // In the quarter turn the offset (5, 0) becomes (0, 5) and the sides 20 by 40; the parent then
  // doubles x only, which gives centre (120, 25) and 40 by 40. In the turn about y the offset
  // points along z, so the centre's x is 100 + 2 * 10.
  const Case cases[] = {
      // Parent scale 2 on x: centre at 100 + 2 * (10 + 5), 80 wide.
      {{0, 0, 0}, {90, 10}, {170, 30}},
      // A quarter turn about z swaps the box's sides before the parent's stretch.
      {{0, 0, 90}, {100, 5}, {140, 45}},
      // A turn about y narrows the box to nothing.
      {{0, 90, 0}, {120, 10}, {120, 30}},
  };
  for (const Case& c : cases) {
    o->transform().set_local_euler(c.euler);
    const Bounds b = box->bounds();
    SCOPED_TRACE(testing::Message() << c.euler.y << " " << c.euler.z);
    EXPECT_NEAR(b.min.x, c.min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, c.min.y, 1e-3f);
    EXPECT_NEAR(b.max.x, c.max.x, 1e-3f);
    EXPECT_NEAR(b.max.y, c.max.y, 1e-3f);
  }
  o->transform().set_local_euler({0, 0, 0});
  EXPECT_EQ(box->bounds().center(), glm::vec2(130, 20));
  EXPECT_EQ(box->bounds().size(), glm::vec2(80, 20));
  EXPECT_EQ(box->bounds().extents(), glm::vec2(40, 10));
}

TEST(BoxColliderTest, KeptBoundsFollowEveryChangeThatMovesTheBox) {
  World world;
  World::Scope scope(world);
  GameObject* parent = world.create_object("parent");
  GameObject* o = world.create_object("box", parent);
  BoxCollider* box = o->add_component<BoxCollider>();
  box->set_size({10, 10});
  // Asking once before the changes gives the collider a chance to keep a value; one that is not
  // refreshed later then shows up as a stale result.
  ASSERT_EQ(box->bounds().center(), glm::vec2(0, 0));

  struct Case {
    const char* change;
    std::function<void()> apply;
    glm::vec2 centre, size;
  };
  // The changes pile up, so the order of the rows counts. Under the parent's scale of 2, the
  // offset of 1 adds 2 on x, and the quarter turn moves those 2 to y: (22, 20) becomes (20, 22).
  const Case cases[] = {
      {"own move", [&] { o->transform().set_local_position(glm::vec2{10, 0}); }, {10, 0}, {10, 10}},
      {"parent's move", [&] { parent->transform().set_local_position(glm::vec2{0, 20}); }, {10, 20}, {10, 10}},
      {"parent's scale", [&] { parent->transform().set_local_scale(2); }, {20, 20}, {20, 20}},
      {"size", [&] { box->set_size({5, 10}); }, {20, 20}, {10, 20}},
      {"offset", [&] { box->set_offset({1, 0}); }, {22, 20}, {10, 20}},
      {"turn", [&] { o->transform().set_local_angle(90); }, {20, 22}, {20, 10}},
  };
  for (const Case& c : cases) {
    c.apply();
    SCOPED_TRACE(c.change);
    const Bounds b = box->bounds();
    EXPECT_NEAR(b.center().x, c.centre.x, 1e-3f);
    EXPECT_NEAR(b.center().y, c.centre.y, 1e-3f);
    EXPECT_NEAR(b.size().x, c.size.x, 1e-3f);
    EXPECT_NEAR(b.size().y, c.size.y, 1e-3f);
  }
}

TEST(BoxColliderTest, DistanceIsTheGapOrTheNegativeDepth) {
  struct Case {
    Bounds a, b;
    float distance;
    bool overlapped;
    bool intersects;
  };
  // Gaps of 3 and 4 give the corner distance 5. The inner box has its far edges at 4, so leaving
  // past 0 costs 4.
  const Case cases[] = {
      {{{0, 0}, {10, 10}}, {{15, 0}, {20, 10}}, 5, false, false},                  // apart on x
      {{{0, 0}, {10, 10}}, {{0, -30}, {10, -20}}, 20, false, false},               // apart on y
      {{{0, 0}, {10, 10}}, {{13, 14}, {20, 20}}, 5, false, false},                 // apart on both: corner gap
      {{{0, 0}, {10, 10}}, {{10, 0}, {20, 10}}, 0, false, true},                   // touching edges
      {{{0, 0}, {10, 10}}, {{8, 1}, {20, 9}}, -2, true, true},                     // 2 deep on x, 10 on y
      {{{0, 0}, {10, 10}}, {{2, 2}, {4, 4}}, -4, true, true},                      // inside: nearest way out
  };
  for (const Case& c : cases) {
    const ColliderDistance d = BoxCollider::distance(c.a, c.b);
    const ColliderDistance back = BoxCollider::distance(c.b, c.a);
    EXPECT_NEAR(d.distance, c.distance, 1e-4f);
    EXPECT_EQ(d.is_overlapped, c.overlapped);
    // Touching edges count as intersecting but not as overlapped, so the two flags differ at
    // distance 0.
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    EXPECT_NEAR(back.distance, d.distance, 1e-4f);  // symmetric
  }

  World world;
  World::Scope scope(world);
  auto* a = world.create_object("a")->add_component<BoxCollider>();
  auto* b = world.create_object("b")->add_component<BoxCollider>();
  a->set_size({10, 10});
  b->set_size({10, 10});
  b->transform().set_local_position(glm::vec2{25, 0});
  // The boxes span -5 to 5 and 20 to 30, a gap of 15; at x 6 the second starts at 1 and the
  // overlap is 4.
  EXPECT_NEAR(a->distance(*b).distance, 15, 1e-4f);
  EXPECT_FALSE(a->overlaps(*b));
  b->transform().set_local_position(glm::vec2{6, 0});
  EXPECT_TRUE(a->overlaps(*b));
  EXPECT_NEAR(BoxCollider::distance(*a, *b).distance, -4, 1e-4f);
}

}  // namespace
}  // namespace kv
