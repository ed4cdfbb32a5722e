// A brick on its own: the crack, the break, the clang of an unbreakable one,
// which side a ball strikes; and the countdown display.
#include <gtest/gtest.h>

#include <string>

#include "brickbreaker/Brick.h"
#include "brickbreaker/BrickBreakerCountdown.h"
#include "engine/box_collider.h"
#include "engine/canvas_group.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/world.h"

namespace {

constexpr glm::vec2 kSize{100.0f, 40.0f};
constexpr float kEdge = 8.0f;

kv::Ref<kv::BoxCollider> Edge(kv::World& world, kv::GameObject* brick, glm::vec2 at, glm::vec2 size) {
  kv::GameObject* o = world.create_object("Edge", brick);
  o->transform().set_local_position({at.x, at.y, 0.0f});
  auto* box = o->add_component<kv::BoxCollider>();
  box->set_size(size);
  return box;
}

// A 100 x 40 brick at the origin with its pictures, edges and three break stages.
struct BrickFixture : ::testing::Test {
  kv::World world;
  kv::World::Scope scope{world};
  kv::GameObject* object = world.create_object("Brick");
  Brick* brick = object->add_component<Brick>();

  BrickFixture() {
    brick->outline = world.create_object("Outline", object);
    brick->brickObject = world.create_object("Picture", object);
    kv::GameObject* crack = world.create_object("Crack", object);
    crack->set_active(false);
    brick->crack = crack;
    for (int i = 0; i < 3; ++i) {
      kv::GameObject* stage = world.create_object("Break " + std::to_string(i + 1), object);
      stage->set_active(false);
      brick->breaks.emplace_back(stage);
    }
    const glm::vec2 h = kSize * 0.5f;
    brick->brickCollider.topCollider = Edge(world, object, {0.0f, h.y}, {kSize.x, kEdge});
    brick->brickCollider.bottomCollider = Edge(world, object, {0.0f, -h.y}, {kSize.x, kEdge});
    brick->brickCollider.leftCollider = Edge(world, object, {-h.x, 0.0f}, {kEdge, kSize.y});
    brick->brickCollider.rightCollider = Edge(world, object, {h.x, 0.0f}, {kEdge, kSize.y});
    Step(1);
  }
  void Step(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  bool Shown(const kv::Ref<kv::GameObject>& o) { return o.get() != nullptr && o->active_self(); }
};

TEST_F(BrickFixture, CracksOnTheFirstHitAndBreaksOnlyAfterTheBallStruckSomethingElse) {
  kv::GameObject* otherObject = world.create_object("Other");
  const Brick* other = otherObject->add_component<Brick>();
  Step(30);
  brick->Hit(nullptr);
  EXPECT_TRUE(Shown(brick->crack));
  EXPECT_FALSE(brick->IsDisabled());
  EXPECT_NEAR(brick->hitTime, world.time().time, 1e-4);

  // The same ball straight back at the brick it just cracked.
  brick->Hit(brick);
  EXPECT_FALSE(brick->IsDisabled());
  EXPECT_TRUE(Shown(brick->crack));

  // After another brick, it breaks: pictures gone, then the stages one by one.
  kv::Ref<Brick> gone = brick;
  brick->Hit(other);
  EXPECT_TRUE(brick->IsDisabled());
  EXPECT_FALSE(Shown(brick->outline));
  EXPECT_FALSE(Shown(brick->brickObject));
  EXPECT_FALSE(Shown(brick->crack));
  Step(1);
  EXPECT_TRUE(Shown(brick->breaks[0]));
  Step(7);  // 0.117 s
  EXPECT_FALSE(Shown(brick->breaks[0]));
  EXPECT_TRUE(Shown(brick->breaks[1]));
  Step(12);  // the last stage is over after 0.225 s in all
  EXPECT_FALSE(gone);
}

TEST_F(BrickFixture, AStageTheListLacksIsSkipped) {
  brick->breaks.resize(1);
  brick->Hit(nullptr);
  brick->Hit(nullptr);
  ASSERT_TRUE(brick->IsDisabled());
  kv::Ref<Brick> ref = brick;
  Step(8);  // 0.13 s: past the only stage
  EXPECT_FALSE(ref);
}

TEST_F(BrickFixture, AnUnbreakableBrickNeitherCracksNorBreaks) {
  brick->isBreakable = false;
  kv::GameObject* otherObject = world.create_object("Other");
  const Brick* other = otherObject->add_component<Brick>();
  for (int i = 0; i < 10; ++i) brick->Hit(i % 2 == 0 ? nullptr : other);
  EXPECT_FALSE(brick->IsDisabled());
  EXPECT_FALSE(Shown(brick->crack));
  EXPECT_TRUE(Shown(brick->brickObject));
}

TEST_F(BrickFixture, TheSideStruckFollowsTheEdgeTheBallFacesAndTheNearerEdge) {
  // A ball of 20 x 20 around `centre` flying along `d`.
  auto box = [](glm::vec2 centre) { return kv::Bounds{centre - glm::vec2(10.0f), centre + glm::vec2(10.0f)}; };
  struct Case {
    const char* what;
    glm::vec2 centre;
    glm::vec3 d;
    bool intersects;
    bool mainlySide;
  };
  const Case cases[] = {
      {"into the left edge, moving right", {-58.0f, 0.0f}, {1.0f, 0.2f, 0.0f}, true, true},
      {"at the left edge but moving away", {-58.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, false},
      {"onto the top, moving down", {0.0f, 28.0f}, {0.1f, -1.0f, 0.0f}, true, false},
      {"at the top but moving up", {0.0f, 28.0f}, {0.1f, 1.0f, 0.0f}, false, false},
      {"under the bottom, moving up", {10.0f, -28.0f}, {0.0f, 1.0f, 0.0f}, true, false},
      // Over both the right and the top edge: the centre is 5 from the
      // right edge box and 8 from the top one, so the side wins ...
      {"corner, nearer the side", {58.0f, 23.0f}, {-1.0f, -1.0f, 0.0f}, true, true},
      // ... here 8 from the right and 4.5 from the top.
      {"corner, nearer the top", {52.0f, 28.0f}, {-1.0f, -1.0f, 0.0f}, true, false},
      // Equal distances bounce vertically.
      {"corner, a tie", {56.0f, 26.0f}, {-1.0f, -1.0f, 0.0f}, true, false},
  };
  for (const Case& c : cases) {
    const kv::Bounds b = box(c.centre);
    const glm::vec3 p{c.centre.x, c.centre.y, 0.0f};
    EXPECT_EQ(brick->IntersectsBrick(b, c.d), c.intersects) << c.what;
    if (c.intersects) {
      EXPECT_EQ(brick->IntersectMainlySide(p, b, c.d), c.mainlySide) << c.what;
    }
  }
}

TEST(BrickBreakerCountdown, ShowsTheFullTimeAndRunsOnIntoNegativeSeconds) {
  kv::World world;
  kv::World::Scope scope{world};
  kv::GameObject* object = world.create_object("Countdown");
  auto* countdown = object->add_component<BrickBreakerCountdown>();
  auto* group = object->add_component<kv::CanvasGroup>();
  group->alpha = 0.0f;
  countdown->group = group;
  countdown->countDownText = world.create_object("Text", object)->add_component<kv::Text>();
  kv::GameObject* bar = world.create_object("Bar", object);
  countdown->bar = bar;

  countdown->Show(true, BrickBreakerCountdown::kFullTime);
  EXPECT_EQ(countdown->countDownText->text, "240.0");
  EXPECT_FLOAT_EQ(bar->transform().local_scale().y, 1200.0f);

  for (int i = 0; i < 4 * 120; ++i) world.step(0.25f);  // 120 s
  EXPECT_EQ(countdown->countDownText->text, "120.0");
  EXPECT_NEAR(bar->transform().local_scale().y, 600.0f, 0.01f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);

  for (int i = 0; i < 4 * 122; ++i) world.step(0.25f);  // 2 s past 0
  EXPECT_EQ(countdown->countDownText->text, "-2.0");
  EXPECT_FLOAT_EQ(bar->transform().local_scale().y, 0.0f);

  countdown->AddTime(10.0f);
  EXPECT_EQ(countdown->countDownText->text, "8.0");
  // Hidden, the clock stands and the display fades.
  countdown->show = false;
  for (int i = 0; i < 2; ++i) world.step(0.25f);
  EXPECT_EQ(countdown->countDownText->text, "8.0");
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
}

}  // namespace
