#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/draw_list.h"
#include "engine/key.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace kv {

class Button;
class InputField;
class PointerTarget;

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;                  // the finger; the mouse is touch 0
  glm::vec2 position{0.0f};    // canvas units
  glm::vec2 start_position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// The world's input state. Front ends (and tests, and bots) queue raw events
// at any time; poll() at the start of each frame turns them into this
// frame's state, then hit-tests touches against buttons and input fields
// (topmost drawn first, respecting CanvasGroups and inactive objects) and
// runs their press, release and click actions. So during update():
//   key_down(k)  pressed this frame;  key(k) held;  key_up(k) released this frame.
// Touch positions are canvas units (origin at the centre, y up); front ends
// undo their letterboxing before they queue them.
class Input : public Service {
 public:
  static Input& ensure(World& world);

  // ---- state of this frame
  bool key(Key k) const { return held_[index(k)]; }
  bool key_down(Key k) const { return down_[index(k)]; }
  bool key_up(Key k) const { return up_[index(k)]; }
  bool any_key_down() const { return any_down_; }
  // One of the back keys pressed this frame: Escape and the Android back
  // key unless the game binds others.
  bool back_pressed() const { return any_down(back_keys_); }
  // One of the confirm keys pressed this frame: Enter unless the game binds others.
  bool confirm_pressed() const { return any_down(confirm_keys_); }
  void set_back_keys(std::vector<Key> keys) { back_keys_ = std::move(keys); }
  void set_confirm_keys(std::vector<Key> keys) { confirm_keys_ = std::move(keys); }
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  // Text typed this frame (UTF-8), for the focused input field.
  const std::string& text_typed() const { return text_; }

  // ---- raw events, applied at the next poll()
  void queue_key_down(Key k);
  void queue_key_up(Key k);
  void queue_touch_down(int id, glm::vec2 canvas_position);
  void queue_touch_move(int id, glm::vec2 canvas_position);
  void queue_touch_up(int id, glm::vec2 canvas_position);
  void queue_text(std::string_view utf8);
  // All touches end (window focus lost).
  void queue_cancel_touches();

  // ---- for tests and bots
  // A key pressed at the next frame and released the frame after.
  void tap_key(Key k);
  // A touch down at the next frame and up the frame after, at one point.
  void tap(glm::vec2 canvas_position);
  // Clicks the first active Button with this object name as a tap would
  // (only when it is interactable, and its groups allow it); false if none.
  bool press_button(std::string_view object_name);
  // Holds or lets go of a named button (for hold buttons); false if none.
  bool hold_button(std::string_view object_name, bool held);

  // The input field that has keyboard focus, or null. Front ends start text
  // entry while it is set.
  InputField* focused_field() const;
  void set_focused_field(InputField* field);
  bool wants_text_input() const { return focused_field() != nullptr; }

  // The topmost interactable element under a canvas point: the first raycast
  // target hit in reverse drawing order that a group does not let through.
  // Returns its object (the Button or InputField on it, if any, decides).
  GameObject* raycast(World& world, glm::vec2 canvas_position);

  void poll(World& world) override;

 private:
  struct Event {
    enum class Kind : std::uint8_t {
      KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, Text, CancelTouches, Click, Hold, Unhold
    };
    Kind kind;
    Key key = Key::Unknown;
    int id = 0;
    glm::vec2 position{0.0f};
    std::string text;
    Ref<Button> button;
  };
  struct Press {
    int touch_id;
    Ref<GameObject> target;  // the Button's or InputField's object
  };
  struct Hover {
    int touch_id;
    Ref<PointerTarget> target;
  };
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  bool any_down(const std::vector<Key>& keys) const {
    for (const Key k : keys)
      if (key_down(k)) return true;
    return false;
  }
  void apply(World& world, const Event& e);
  void touch_began(World& world, int id, glm::vec2 p);
  void touch_moved(World& world, int id, glm::vec2 p);
  void touch_ended(World& world, int id, glm::vec2 p);
  void hover(int id, PointerTarget* target, glm::vec2 p);
  PointerTarget* pointer_target_at(World& world, glm::vec2 p);
  friend class PointerTarget;

  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  bool any_down_ = false;
  std::vector<Key> back_keys_{Key::Escape, Key::Back};
  std::vector<Key> confirm_keys_{Key::Enter};
  std::vector<Touch> touches_;
  std::string text_;
  std::vector<Event> queue_;
  std::vector<Event> later_;  // the second half of taps
  std::vector<Event> applying_;
  std::vector<Press> presses_;
  std::vector<Hover> hovers_;
  int pointer_targets_ = 0;  // enabled PointerTargets; none: no raycast per move
  Ref<InputField> focused_;
  std::vector<DrawItem> hit_items_;
  std::vector<Ref<Button>> held_buttons_;  // held through hold_button()
};

}  // namespace kv
