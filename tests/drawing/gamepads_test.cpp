// Game pads as keys: slots by arrival, a third pad waiting for a free slot,
// the stick's push and release points, stick and D-pad holding one
// direction together, the buttons, and a leaving pad letting go of what it
// held.
#include <gtest/gtest.h>

#include "engine/gamepads.h"
#include "engine/input.h"
#include "engine/world.h"

namespace kv {
namespace {

class GamepadsTest : public ::testing::Test {
 protected:
  GamepadsTest() : scope_(world_), input_(Input::ensure(world_)) {}
  void frame() { world_.step(1.0f / 60.0f); }

  World world_;
  World::Scope scope_;
  Input& input_;
  Gamepads pads_;
};

TEST_F(GamepadsTest, PadsTakeTheSlotsInTheOrderTheyCameAndAThirdWaits) {
  pads_.connected(40);
  pads_.connected(7);
  pads_.connected(12);
  pads_.connected(7);  // reported twice: still one pad
  EXPECT_EQ(pads_.connected_count(), 3);
  EXPECT_EQ(pads_.slot_of(40), 0);
  EXPECT_EQ(pads_.slot_of(7), 1);
  EXPECT_EQ(pads_.slot_of(12), -1);

  pads_.button(12, Gamepads::Button::A, true, input_);  // waiting: no key
  frame();
  EXPECT_FALSE(input_.any_key_down());

  // The first pad leaves while its stick pushes right: Red lets go, and the
  // waiting pad takes the first slot.
  pads_.stick(40, 1.0f, input_);
  frame();
  EXPECT_TRUE(input_.key(Key::Pad1Right));
  pads_.disconnected(40, input_);
  frame();
  EXPECT_FALSE(input_.key(Key::Pad1Right));
  EXPECT_TRUE(input_.key_up(Key::Pad1Right));
  EXPECT_EQ(pads_.slot_of(12), 0);
  EXPECT_EQ(pads_.slot_of(7), 1);
  pads_.button(7, Gamepads::Button::B, true, input_);
  pads_.button(12, Gamepads::Button::DpadLeft, true, input_);
  frame();
  EXPECT_TRUE(input_.key_down(Key::Pad2B));
  EXPECT_TRUE(input_.key(Key::Pad1Left));
  pads_.disconnected(99, input_);  // never seen: nothing changes
  EXPECT_EQ(pads_.connected_count(), 2);
}

TEST_F(GamepadsTest, ShoulderButtonsAreKeysOfTheirSlotAndALeavingPadLetsThemGo) {
  pads_.connected(3);
  pads_.connected(4);
  pads_.button(3, Gamepads::Button::LeftShoulder, true, input_);
  pads_.button(4, Gamepads::Button::RightShoulder, true, input_);
  frame();
  EXPECT_TRUE(input_.key_down(Key::Pad1LeftShoulder));
  EXPECT_TRUE(input_.key_down(Key::Pad2RightShoulder));
  EXPECT_FALSE(input_.key(Key::Pad1RightShoulder));
  EXPECT_FALSE(input_.key(Key::Pad2LeftShoulder));
  pads_.button(3, Gamepads::Button::LeftShoulder, false, input_);
  pads_.disconnected(4, input_);
  frame();
  EXPECT_TRUE(input_.key_up(Key::Pad1LeftShoulder));
  EXPECT_TRUE(input_.key_up(Key::Pad2RightShoulder));
  EXPECT_FALSE(input_.any_key_down());
}

TEST_F(GamepadsTest, TheStickPushesPastHalfAndLetsGoBelowAThird) {
  pads_.connected(1);
  struct Step {
    float x;
    bool left, right;
  };
  const Step steps[] = {{0.3f, false, false}, {0.49f, false, false}, {0.5f, false, true},  {0.4f, false, true},
                        {0.36f, false, true}, {0.34f, false, false}, {-0.6f, true, false}, {-0.9f, true, false},
                        {0.8f, false, true},  {0.0f, false, false}};
  for (const Step& s : steps) {
    pads_.stick(1, s.x, input_);
    frame();
    EXPECT_EQ(input_.key(Key::Pad1Left), s.left) << s.x;
    EXPECT_EQ(input_.key(Key::Pad1Right), s.right) << s.x;
  }
}

TEST_F(GamepadsTest, StickAndDpadHoldADirectionTogether) {
  pads_.connected(3);
  pads_.button(3, Gamepads::Button::DpadRight, true, input_);
  pads_.stick(3, 1.0f, input_);
  frame();
  EXPECT_TRUE(input_.key_down(Key::Pad1Right));
  pads_.button(3, Gamepads::Button::DpadRight, false, input_);
  frame();
  EXPECT_TRUE(input_.key(Key::Pad1Right)) << "the stick still pushes";
  pads_.stick(3, 0.0f, input_);
  frame();
  EXPECT_FALSE(input_.key(Key::Pad1Right));
  // A button held at the leave is let go of too.
  pads_.button(3, Gamepads::Button::A, true, input_);
  frame();
  EXPECT_TRUE(input_.key(Key::Pad1A));
  pads_.disconnected(3, input_);
  frame();
  EXPECT_FALSE(input_.key(Key::Pad1A));
}

TEST_F(GamepadsTest, TheGameBindsTheMenusConfirmAndBackKeys) {
  input_.queue_key_down(Key::Escape);
  frame();
  EXPECT_TRUE(input_.back_pressed()) << "Escape by default";
  input_.set_back_keys({Key::Pad2B});
  input_.set_confirm_keys({Key::Pad1A});
  input_.queue_key_down(Key::Pad2B);
  input_.queue_key_down(Key::Pad1A);
  frame();
  EXPECT_TRUE(input_.back_pressed());
  EXPECT_TRUE(input_.confirm_pressed());
  input_.queue_key_up(Key::Escape);
  frame();
  input_.queue_key_down(Key::Escape);
  frame();
  EXPECT_FALSE(input_.back_pressed()) << "no longer bound";
}

}  // namespace
}  // namespace kv
