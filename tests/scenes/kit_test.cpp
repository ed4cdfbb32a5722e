// The interface kit every screen is built with.
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/drawing_setup.h"
#include "engine/image.h"
#include "engine/world.h"
#include "scenes/ui/kit.h"

namespace {

// Counts outside the component, so that a call after its end would show.
int gCalls = 0;
int gLast = 0;

class Target : public kv::Component {
 public:
  void Hit(int n) {
    ++gCalls;
    gLast = n;
  }
};

TEST(InterfaceKit, AnActionCallsItsTargetWithItsArgumentsOnlyWhileTheTargetLives) {
  kv::World world;
  kv::World::Scope scope(world);
  kv::GameObject* object = world.create_object("Target");
  const std::function<void()> action = korvane::ui::Calls(object->add_component<Target>(), &Target::Hit, 7);
  gCalls = 0;
  action();
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gLast, 7);

  world.destroy(object);
  world.step(1.0f / 60.0f);
  action();  // a button pressed after the object it calls went away
  EXPECT_EQ(gCalls, 1);
}

TEST(InterfaceKit, IconsShowTheAtlasSpriteWhereTheWorldHasItAndAColouredBoxOtherwise) {
  const kv::Color gold = korvane::ui::kGold;
  struct Case {
    bool drawing;
    const char* sprite;
    bool shows;
  } cases[] = {{false, "ticket", false}, {true, "ticket", true}, {true, "no such sprite", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drawing ? "drawing, " : "no drawing, ") + c.sprite);
    kv::World world;
    kv::World::Scope scope(world);
    if (c.drawing) {
      ASSERT_TRUE(kv::install_drawing(world, KORVANE_DATA_DIR).empty());
    }
    const korvane::ui::Kit ui(world, 40);
    kv::GameObject* parent = world.create_object("Screen");
    kv::Image* icon = ui.Icon("Icon", parent, {10, 20}, {64, 64}, gold, c.sprite);
    EXPECT_EQ(icon->sprite, c.shows ? c.sprite : "");
    EXPECT_EQ(icon->color.b, c.shows ? 1.0f : gold.b) << "a sprite shows in its own colours";
    EXPECT_EQ(icon->sorting_layer, 40);
    EXPECT_FALSE(icon->raycast_target);

    // A panel button keeps its colour over the sprite: the colour is its tint.
    kv::Button* button = ui.PanelButton("Button", parent, {0, 0}, {200, 100}, "OK", gold, nullptr);
    auto* face = button->get_component<kv::Image>();
    EXPECT_EQ(face->color.b, gold.b);
    EXPECT_TRUE(face->raycast_target);
    EXPECT_EQ(button->target_graphic.get(), face);
  }
}

}  // namespace
