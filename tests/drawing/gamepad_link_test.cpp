// SDL's game-controller layer into the game's pad keys, with SDL's virtual
// pads: two come in, steer and press, one leaves and lets go.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input.h"
#include "engine/sdl/gamepad_link.h"
#include "engine/world.h"

namespace kv {
namespace {

class GamepadLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    link_.close_all();
    for (const int index : attached_) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // A virtual pad with the standard controller layout; its joystick.
  SDL_Joystick* Attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached_.push_back(index);
    Pump();
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  }
  // Hands SDL's pending events to the link, then runs one frame.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) link_.handle(e, input_);
    world_.step(1.0f / 60.0f);
  }

  World world_;
  World::Scope scope_{world_};
  Input& input_ = Input::ensure(world_);
  sdl::GamepadLink link_;
  std::vector<int> attached_;
};

TEST_F(GamepadLinkTest, TwoPadsSteerAndPressAndALeavingPadLetsGo) {
  SDL_Joystick* first = Attach();
  SDL_Joystick* second = Attach();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(link_.pads().connected_count(), 2);

  SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_TRUE(input_.key(Key::Pad1Right));
  EXPECT_TRUE(input_.key(Key::Pad2Left));
  EXPECT_TRUE(input_.key_down(Key::Pad2A));
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_B, 1);
  Pump();
  EXPECT_TRUE(input_.key_down(Key::Pad1B));

  // The first pad is pulled out with its stick pushed.
  SDL_JoystickDetachVirtual(attached_[0]);
  attached_.erase(attached_.begin());
  Pump();
  EXPECT_EQ(link_.pads().connected_count(), 1);
  EXPECT_FALSE(input_.key(Key::Pad1Right));
  EXPECT_FALSE(input_.key(Key::Pad1B));
  EXPECT_TRUE(input_.key(Key::Pad2Left)) << "the second pad keeps its slot";
}

}  // namespace
}  // namespace kv
