/*
 * Checks kv::Transform against poses worked out by hand: composing a child with its parent,
 * converting between Euler angles and quaternions, changing parents, and recomputing the world
 * matrix on demand. Poses are set in local or world terms and read back in the other. The world
 * version number makes a recomputation visible to the test.
 */
#include <gtest/gtest.h>

#include "engine/world.h"

namespace {

using kv::World;

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldComposesParentsAndFollowsTheirChanges) {
  World world;
  auto* parent = world.create_object("p");
  auto* child = world.create_object("c", parent);
  parent->transform().set_local_position(glm::vec3(100, 0, 0));
  parent->transform().set_local_angle(90);
  parent->transform().set_local_scale(2);
  child->transform().set_local_position(glm::vec3(10, 0, 0));
  // The local (10, 0, 0) is scaled by 2 to (20, 0, 0), turned 90 degrees to (0, 20, 0), then moved
  // by the parent's (100, 0, 0).
  expect_near(child->transform().position(), {100, 20, 0});
  parent->transform().set_local_position(glm::vec3(0, 0, 0));
  expect_near(child->transform().position(), {0, 20, 0});
  child->transform().set_position(glm::vec3(0, -40, 0));
  // The way back undoes the parent's steps in reverse order: (0, -40, 0) turned by -90 degrees is
  // (-40, 0, 0), and halved it is (-20, 0, 0).
  expect_near(child->transform().local_position(), {-20, 0, 0});
  expect_near(child->transform().euler(), {0, 0, 90});
}

TEST(Transform, EulerRoundTripsAndAQuarterTurnAboutYNarrowsTheProjection) {
  const glm::vec3 cases[] = {{0, 0, 0}, {0, 0, 45}, {30, 0, 0}, {0, 60, 0}, {10, 20, 30}, {0, 180, 0}, {0, 0, 270}};
  for (const auto& e : cases) {
    const glm::quat q = kv::Transform::euler_to_quat(e);
    const glm::quat back = kv::Transform::euler_to_quat(kv::Transform::quat_to_euler(q));
    // q and -q are the same turn, so the dot product of equal rotations may be 1 or -1; hence the
    // absolute value.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  World world;
  auto* o = world.create_object("o");
  o->transform().set_local_euler({0, 60, 0});
  // The x axis of the sprite, projected onto the arena plane, is cos(60°) long.
  const glm::vec3 tip = o->transform().transform_point({1, 0, 0});
  EXPECT_NEAR(glm::length(glm::vec2(tip)), 0.5f, 1e-4f);
}

TEST(Transform, ReparentingCanKeepTheWorldPose) {
  World world;
  auto* a = world.create_object("a");
  auto* b = world.create_object("b");
  auto* o = world.create_object("o", a);
  a->transform().set_local_position(glm::vec3(5, 5, 0));
  b->transform().set_local_angle(180);
  o->transform().set_local_position(glm::vec3(1, 0, 0));
  o->set_parent(b, /*keep_world=*/true);
  // The sum of a's (5, 5, 0) and the local (1, 0, 0). Under b, turned by 180 degrees, the same
  // place is the local (-6, -5, 0).
  expect_near(o->transform().position(), {6, 5, 0});
  o->set_parent(a);  // keeps the local pose (-6, -5) instead
  // Back under a, that local pose gives 5 - 6 = -1 and 5 - 5 = 0.
  expect_near(o->transform().position(), {-1, 0, 0});
}

}  // namespace

namespace {

TEST(Transform, AngleAboutZMatchesTheEulerTurnAndOnlyAChangeRecomputesTheMatrix) {
  World world;
  auto* parent = world.create_object("p");
  auto* child = world.create_object("c", parent);
  kv::Transform& t = child->transform();
  for (float degrees : {0.0f, 30.0f, -135.0f, 270.0f, 719.0f}) {
    t.set_local_angle(degrees);
    const glm::quat by_angle = t.local_rotation();
    t.set_local_euler({0, 0, degrees});
    const glm::quat by_euler = t.local_rotation();
    SCOPED_TRACE(degrees);
    EXPECT_NEAR(glm::abs(glm::dot(by_angle, by_euler)), 1.0f, 1e-6f);
  }

  // Reading the version here takes in the changes made by the loop, so a later difference must
  // come from the calls below.
  const std::uint32_t settled = t.world_version();
  t.set_local_position(t.local_position());
  t.set_local_rotation(t.local_rotation());
  t.set_local_scale(t.local_scale());
  EXPECT_EQ(t.world_version(), settled) << "setting what is already there changes nothing";
  parent->transform().set_local_position(glm::vec3(5, 0, 0));
  EXPECT_NE(t.world_version(), settled) << "a parent's move reaches the child";
  expect_near(t.position(), {5, 0, 0});
  const std::uint32_t moved = t.world_version();
  EXPECT_EQ(t.world_version(), moved) << "reading twice recomputes once";
}

}  // namespace
