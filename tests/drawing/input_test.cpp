/*
 * Drives the input service with queued keys, touches and text, and checks what buttons, input
 * fields and pointer targets make of them. Queued events take effect only when the world steps, so
 * each check follows a frame. A tap puts its press in one frame and its release in the next, which
 * is why tests that count clicks step twice. The fixture owns one world, and its button helper
 * counts clicks, presses and releases through listeners.
 */
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/input_field.h"
#include "engine/pointer_target.h"
#include "engine/text.h"
#include "engine/world.h"

namespace kv {
namespace {

class InputTest : public ::testing::Test {
 protected:
  // The scope and the input service are both made from the world, so the world has to stay
  // declared before them: members are built in declaration order.
  InputTest() : scope_(world_), input_(Input::ensure(world_)) {}

  // Counters for one button. Each probe lives on the heap, so the pointer its listeners hold stays
  // good when the vector of probes grows.
  struct Probe {
    Button* button;
    int clicks = 0, presses = 0, releases = 0;
  };
  // A 200 x 100 button at p; counts its events.
  Probe* button(const char* name, glm::vec2 p, GameObject* parent = nullptr) {
    GameObject* o = world_.create_object(name, parent);
    o->transform().set_local_position(p);
    o->add_component<Image>()->size = {200, 100};
    auto probe = std::make_unique<Probe>();
    probe->button = o->add_component<Button>();
    Probe* raw = probe.get();
    raw->button->on_click.add_listener([raw] { ++raw->clicks; });
    raw->button->on_press.add_listener([raw] { ++raw->presses; });
    raw->button->on_release.add_listener([raw] { ++raw->releases; });
    probes_.push_back(std::move(probe));
    return raw;
  }
  void frame() { world_.step(1.0f / 60.0f); }

  World world_;
  World::Scope scope_;
  Input& input_;
  std::vector<std::unique_ptr<Probe>> probes_;
};

// The down and up flags last for one frame, while the held state stays from press to release.
TEST_F(InputTest, KeysArePressedHeldAndReleasedFrameByFrame) {
  input_.queue_key_down(Key::A);
  frame();
  EXPECT_TRUE(input_.key_down(Key::A));
  EXPECT_TRUE(input_.key(Key::A));
  frame();
  EXPECT_FALSE(input_.key_down(Key::A));
  EXPECT_TRUE(input_.key(Key::A));
  input_.queue_key_up(Key::A);
  frame();
  EXPECT_TRUE(input_.key_up(Key::A));
  EXPECT_FALSE(input_.key(Key::A));

  // One tap covers two frames: the press shows as back in the first, the release as key up in the
  // second.
  input_.tap_key(Key::Back);
  frame();
  EXPECT_TRUE(input_.back_pressed());
  frame();
  EXPECT_FALSE(input_.back_pressed());
  EXPECT_TRUE(input_.key_up(Key::Back));
  EXPECT_EQ(key_from_name("escape"), Key::Escape);
  EXPECT_EQ(key_name(Key::Num7), "7");
}

TEST_F(InputTest, TheTopmostTargetTakesTheTouchUnlessAGroupLetsItThrough) {
  Probe* under = button("under", {0, 0});
  Probe* over = button("over", {50, 0});  // later sibling: drawn on top
  // The buttons span x -100 to 100 and -50 to 150, so a touch at 60 lies on both and only the
  // drawing order decides.
  input_.tap({60, 0});
  frame();
  frame();
  EXPECT_EQ(over->clicks, 1);
  EXPECT_EQ(under->clicks, 0);

  // A group that does not block raycasts lets touches reach what is below.
  over->button->game_object().add_component<CanvasGroup>()->blocks_raycasts = false;
  input_.tap({60, 0});
  frame();
  frame();
  EXPECT_EQ(under->clicks, 1);
  EXPECT_EQ(over->clicks, 1);

  // A blocking but non-interactable group swallows the touch: nobody reacts.
  CanvasGroup* g = over->button->game_object().get_component<CanvasGroup>();
  g->blocks_raycasts = true;
  g->interactable = false;
  input_.tap({60, 0});
  frame();
  frame();
  EXPECT_EQ(under->clicks, 1);
  EXPECT_EQ(over->clicks, 1);

  // An inactive object is not there at all.
  over->button->game_object().set_active(false);
  input_.tap({60, 0});
  frame();
  frame();
  EXPECT_EQ(under->clicks, 2);

  // A higher sorting layer beats hierarchy order.
  over->button->game_object().set_active(true);
  // With its group interactable again the upper button could take the click, so its unchanged
  // count shows that the sorting layer decided.
  g->interactable = true;
  under->button->get_component<Image>()->sorting_layer = 5;
  input_.tap({60, 0});
  frame();
  frame();
  EXPECT_EQ(under->clicks, 3);
  EXPECT_EQ(over->clicks, 1);
}

TEST_F(InputTest, HoldButtonsPressReleaseAndLetGoWhenTheTouchSlidesOff) {
  // The button covers x -400 to -200 and y -50 to 50, so (-250, 10) is still on it and (100, 0) is
  // not.
  Probe* left = button("left", {-300, 0});
  input_.queue_touch_down(1, {-300, 0});
  frame();
  EXPECT_TRUE(left->button->is_held());
  EXPECT_EQ(left->presses, 1);
  EXPECT_EQ(left->button->get_component<Image>()->tint, left->button->pressed_color);
  frame();
  EXPECT_TRUE(left->button->is_held());  // held over frames without events

  input_.queue_touch_move(1, {-250, 10});  // still on it
  frame();
  EXPECT_TRUE(left->button->is_held());
  input_.queue_touch_move(1, {100, 0});  // off it
  frame();
  EXPECT_FALSE(left->button->is_held());
  EXPECT_EQ(left->releases, 1);
  // Sliding off has already ended the hold, so this lift brings neither a click nor a second
  // release.
  input_.queue_touch_up(1, {-300, 0});  // coming back and lifting does not click
  frame();
  EXPECT_EQ(left->clicks, 0);
  EXPECT_EQ(left->releases, 1);
  EXPECT_EQ(left->button->get_component<Image>()->tint, left->button->normal_color);

  // Two fingers hold two buttons independently.
  Probe* right = button("right", {300, 0});
  input_.queue_touch_down(1, {-300, 0});
  input_.queue_touch_down(2, {300, 0});
  frame();
  EXPECT_TRUE(left->button->is_held());
  EXPECT_TRUE(right->button->is_held());
  // Lifting a finger on the button it holds is a click; the other finger's button keeps its own
  // state.
  input_.queue_touch_up(2, {300, 0});
  frame();
  EXPECT_TRUE(left->button->is_held());
  EXPECT_FALSE(right->button->is_held());
  EXPECT_EQ(right->clicks, 1);

  // Turning the button off while held releases it.
  left->button->interactable = false;
  frame();
  EXPECT_FALSE(left->button->is_held());
  EXPECT_EQ(left->button->get_component<Image>()->tint, left->button->disabled_color);

  // Bots hold and click by name.
  left->button->interactable = true;
  EXPECT_TRUE(input_.hold_button("right", true));
  frame();
  EXPECT_TRUE(right->button->is_held());
  EXPECT_TRUE(input_.hold_button("right", false));
  frame();
  EXPECT_FALSE(right->button->is_held());
  // Unlike a tap, a press by name has clicked after a single frame. This is the left button's
  // first click, since neither the slide nor being turned off counted as one. An unknown name
  // returns false.
  EXPECT_TRUE(input_.press_button("left"));
  frame();
  EXPECT_EQ(left->clicks, 1);
  EXPECT_FALSE(input_.press_button("nobody"));
}

TEST_F(InputTest, ATurnedInterfaceIsHitWhereItIsDrawn) {
  GameObject* blue_half = world_.create_object("blue half");
  blue_half->transform().set_local_position(glm::vec2{0, 600});
  blue_half->transform().set_local_angle(180);
  // The half turn sends (-300, 0) to (300, 0), and the parent's position lifts it to (300, 600).
  // The second tap, at (-300, 600), is where the button would be without the turn, and must miss.
  Probe* b = button("blue left", {-300, 0}, blue_half);  // lands at (300, 600)
  input_.tap({300, 600});
  frame();
  frame();
  EXPECT_EQ(b->clicks, 1);
  input_.tap({-300, 600});
  frame();
  frame();
  EXPECT_EQ(b->clicks, 1);
}

// Follows one field through focus, typing, the three ways of ending an edit, and then the filter
// on its own.
TEST_F(InputTest, InputFieldsFocusByTapFilterAndCapTheirText) {
  GameObject* o = world_.create_object("name field");
  o->add_component<Image>()->size = {400, 100};
  InputField* field = o->add_component<InputField>();
  Text* shown = world_.create_object("shown", o)->add_component<Text>();
  Text* placeholder = world_.create_object("placeholder", o)->add_component<Text>();
  field->text_component = shown;
  field->placeholder_component = placeholder;
  field->character_limit = 5;
  field->content_type = ContentType::Alphanumeric;
  std::vector<std::string> changes, ends;
  field->on_value_changed.add_listener([&](const std::string& s) { changes.push_back(s); });
  field->on_end_edit.add_listener([&](const std::string& s) { ends.push_back(s); });
  std::vector<std::string> submits;
  field->on_submit.add_listener([&](const std::string& s) { submits.push_back(s); });

  input_.queue_text("ab");  // not focused: ignored
  frame();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(placeholder->enabled());

  // One frame is enough here, because the field takes focus on the press and does not wait for the
  // release.
  input_.tap({0, 0});
  frame();
  EXPECT_TRUE(field->is_focused());
  EXPECT_TRUE(input_.wants_text_input());
  // Each queued text is filtered and reported separately: the space and the exclamation mark drop
  // out, so the listener hears "ab" and then "abcd".
  input_.queue_text("a b!");
  input_.queue_text("cd");
  frame();
  EXPECT_EQ(field->text(), "abcd");
  input_.queue_text("efgh");  // the limit keeps one more
  frame();
  EXPECT_EQ(field->text(), "abcde");
  input_.tap_key(Key::Backspace);
  frame();
  EXPECT_EQ(field->text(), "abcd");
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abcd", "abcde", "abcd"}));
  EXPECT_FALSE(placeholder->enabled());

  // The field reaches only 50 up from the centre, so this touch misses it. Losing focus ends the
  // edit and reports the final text, but does not submit it.
  input_.tap({0, 700});  // elsewhere: the edit ends
  frame();
  EXPECT_FALSE(field->is_focused());
  EXPECT_EQ(ends, (std::vector<std::string>{"abcd"}));
  EXPECT_EQ(shown->text, "abcd");
  EXPECT_FALSE(input_.wants_text_input());
  // Only Enter confirms; Escape leaves the field like a tap elsewhere.
  for (const Key key : {Key::Escape, Key::Enter}) {
    input_.tap({0, 0});
    frame();
    input_.tap_key(key);
    frame();
    EXPECT_FALSE(field->is_focused());
  }
  // Three edits ended, by the tap elsewhere, by Escape and by Enter, and just the last one also
  // submitted.
  EXPECT_EQ(ends, (std::vector<std::string>{"abcd", "abcd", "abcd"}));
  EXPECT_EQ(submits, (std::vector<std::string>{"abcd"}));

  struct Case {
    ContentType type;
    int limit;
    const char* in;
    const char* out;
  };
  // A limit of 0 means no cap. A minus sign survives only in front, so "-12-3a4" gives "-1234".
  // Dropped characters do not use up the limit: the pin loses "ab" first and still reaches four
  // digits.
  const Case cases[] = {
      {ContentType::IntegerNumber, 0, "-12-3a4", "-1234"},
      {ContentType::Pin, 4, "12ab3456", "1234"},
      {ContentType::Name, 0, "Ann_B-2 !?", "Ann_B-2 "},
      {ContentType::Standard, 3, "h\xc3\xa9llo", "h\xc3\xa9l"},  // counted in characters, not bytes
      {ContentType::Standard, 0, "a\tb\nc", "abc"},
  };
  for (const Case& c : cases) {
    field->content_type = c.type;
    field->character_limit = c.limit;
    EXPECT_EQ(field->filter(c.in), c.out) << c.in;
  }
  field->set_text_without_notify("xyz");
  // Still the four changes from the typing above: neither calling the filter directly nor setting
  // the text this way tells the listener.
  EXPECT_EQ(changes.size(), 4u);
}

TEST_F(InputTest, PointerTargetsSeeATouchDragAcrossThem) {
  // Three grid cells side by side, the last one in a group that is switched off.
  std::vector<std::string> log;
  GameObject* off_group = world_.create_object("off group");
  off_group->add_component<CanvasGroup>()->interactable = false;
  std::vector<PointerTarget*> cells;
  // The cells are 100 wide and 100 apart, so their borders lie at x 50, 150 and 250; the cell at
  // 300 goes into the switched-off group.
  for (int i = 0; i < 4; ++i) {
    GameObject* cell = world_.create_object("cell", i == 3 ? off_group : nullptr);
    cell->transform().set_local_position(glm::vec2{100.0f * static_cast<float>(i), 0});
    cell->add_component<Image>()->size = {100, 100};
    PointerTarget* t = cell->add_component<PointerTarget>();
    // The listeners copy the label because they run long after this pass of the loop has ended.
    const std::string n = std::to_string(i);
    t->on_pointer_enter.add_listener([&log, n](const PointerEvent&) { log.push_back("enter " + n); });
    t->on_pointer_exit.add_listener([&log, n](const PointerEvent&) { log.push_back("exit " + n); });
    t->on_pointer_down.add_listener([&log, n](const PointerEvent&) { log.push_back("down " + n); });
    t->on_pointer_up.add_listener([&log, n](const PointerEvent& e) { log.push_back("up " + n + " at " + std::to_string(static_cast<int>(e.position.x))); });
    cells.push_back(t);
  }
  input_.queue_touch_down(0, {0, 0});
  frame();
  EXPECT_TRUE(cells[0]->is_hovered());
  input_.queue_touch_move(0, {20, 10});  // still on cell 0: nothing new
  // Both moves are handled in one frame, in order, so the cell at 100 still gets its enter and
  // exit though the finger ends the frame on the cell at 200.
  input_.queue_touch_move(0, {110, 0});
  input_.queue_touch_move(0, {210, 0});
  frame();
  input_.queue_touch_move(0, {310, 0});  // the silenced cell
  frame();
  input_.queue_touch_move(0, {200, 0});
  input_.queue_touch_up(0, {200, 0});
  frame();
  // A press is reported only by the cell where the touch began, and the lift by the cell under the
  // finger at the end. Moving to 310 leaves cell 2 without entering the silenced one, so coming
  // back to 200 enters cell 2 again. The lift also ends the hover, hence the exit after the up.
  EXPECT_EQ(log, (std::vector<std::string>{"enter 0", "down 0", "exit 0", "enter 1", "exit 1", "enter 2", "exit 2",
                                           "enter 2", "up 2 at 200", "exit 2"}));
  for (PointerTarget* t : cells) EXPECT_FALSE(t->is_hovered());
}

}  // namespace
}  // namespace kv
