/*
 * Turns queued key, touch and text events into per-frame input state and passes them on to
 * buttons, input fields and pointer targets. The queue functions only append; poll() resets the
 * one-frame state, runs the batch in arrival order through apply(), then drops presses that can no
 * longer be held. Touch events find their object with raycast() and walk up its parents for a
 * handler. Press and hover records carry a finger number and outlive the frame, so a later move or
 * up event finds what the down event started.
 */
#include "engine/input.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/drawable.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/pointer_target.h"
#include "engine/text.h"
#include "engine/transform.h"

namespace kv {

namespace {

// Positive when b lies counter-clockwise of a, zero when they are parallel: (1,0) and (0,1) give
// 1.
float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Inside a convex quad of either winding; a quad of no area holds nothing.
bool inside_quad(const glm::vec2 q[4], glm::vec2 p) {
  // Each cross product tells on which side of an edge p lies. A point inside sees a single sign,
  // whatever the winding. A point on an edge gives zero there, sets neither flag and so still
  // counts as inside.
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const float c = cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if (c > 0) positive = true;
    if (c < 0) negative = true;
  }
  // The cross product of the diagonals is twice the signed area: a 2 by 1 quad has diagonals (2,1)
  // and (-2,1), which give 4. Without this test a quad shrunk to one point would yield only zeros
  // above and accept every p.
  const float area = cross(q[2] - q[0], q[3] - q[1]);
  return !(positive && negative) && std::abs(area) > 1e-6f;
}

// Only Image and Text can be hit; other drawables let the touch through to whatever is drawn
// below.
bool hits(const Drawable& d, glm::vec2 p) {
  glm::vec2 q[4];
  if (const auto* image = d.as<Image>()) {
    image->world_corners(q);
    return inside_quad(q, p);
  }
  if (const auto* text = d.as<Text>()) {
    // The box is placed around the pivot: pivot (0.5, 0.5) and size (100, 20) give lo (-50, -10)
    // and hi (50, 10). Its four corners are transformed one by one, so a rotated text is tested as
    // a rotated quad.
    const glm::vec2 lo{-text->pivot.x * text->size.x, -text->pivot.y * text->size.y};
    const glm::vec2 hi = lo + text->size;
    const glm::mat4& m = text->transform().local_to_world();
    const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i) q[i] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
    return inside_quad(q, p);
  }
  return false;
}

// The Button or InputField that handles a touch on this object: its own,
// or the nearest ancestor's.
template <class T>
T* handler(GameObject* object) {
  // A disabled component does not stop the walk; an enabled one further up can still take the
  // touch.
  for (GameObject* o = object; o != nullptr; o = o->parent())
    if (T* t = o->get_component<T>(); t != nullptr && t->enabled()) return t;
  return nullptr;
}

// The enabled PointerTarget that handles a touch on this object, if any and
// if its groups let it.
PointerTarget* pointer_target_of(GameObject* hit, int enabled_targets) {
  // The count of enabled targets saves the walk when there are none. A target blocked by its
  // groups gives null; the search does not go on to a higher one.
  if (hit == nullptr || enabled_targets == 0) return nullptr;
  PointerTarget* t = handler<PointerTarget>(hit);
  return t != nullptr && groups_allow_interaction(t->game_object()) ? t : nullptr;
}

// Objects that are inactive or lack an enabled Button are passed over, so with duplicate names the
// first usable one in world order is found.
Button* find_button(World& world, std::string_view name) {
  for (const auto& o : world.objects()) {
    if (!o || o->name() != name || !o->active_in_hierarchy()) continue;
    if (auto* b = o->get_component<Button>(); b != nullptr && b->enabled()) return b;
  }
  return nullptr;
}

}  // namespace

Input& Input::ensure(World& world) {
  if (auto* input = world.service<Input>()) return *input;
  return world.add_service(std::make_unique<Input>());
}

void Input::queue_key_down(Key k) { queue_.push_back({Event::Kind::KeyDown, k}); }
void Input::queue_key_up(Key k) { queue_.push_back({Event::Kind::KeyUp, k}); }
void Input::queue_touch_down(int id, glm::vec2 p) { queue_.push_back({Event::Kind::TouchDown, Key::Unknown, id, p}); }
void Input::queue_touch_move(int id, glm::vec2 p) { queue_.push_back({Event::Kind::TouchMove, Key::Unknown, id, p}); }
void Input::queue_touch_up(int id, glm::vec2 p) { queue_.push_back({Event::Kind::TouchUp, Key::Unknown, id, p}); }
void Input::queue_text(std::string_view utf8) {
  queue_.push_back({Event::Kind::Text, Key::Unknown, 0, {}, std::string(utf8)});
}
void Input::queue_cancel_touches() { queue_.push_back({Event::Kind::CancelTouches}); }

void Input::tap_key(Key k) {
  // The release waits in later_, which poll() moves into queue_ only after taking the current
  // batch. The key is therefore down for one whole frame before it goes up.
  queue_key_down(k);
  later_.push_back({Event::Kind::KeyUp, k});
}

void Input::tap(glm::vec2 p) {
  // A finger number of its own so that a tap never ends a real touch.
  constexpr int kTapFinger = 1 << 20;
  queue_touch_down(kTapFinger, p);
  later_.push_back({Event::Kind::TouchUp, Key::Unknown, kTapFinger, p});
}

bool Input::press_button(std::string_view name) {
  World* world = World::current();
  if (world == nullptr) return false;
  Button* b = find_button(*world, name);
  if (b == nullptr || !b->is_interactable_in_hierarchy()) return false;
  // The click is queued, so its action runs inside poll() like that of a real touch. True means
  // only that it was queued: apply() checks again whether the button is interactable.
  Event e{Event::Kind::Click};
  e.button = b;
  queue_.push_back(std::move(e));
  return true;
}

bool Input::hold_button(std::string_view name, bool held) {
  World* world = World::current();
  if (world == nullptr) return false;
  Button* b = find_button(*world, name);
  if (b == nullptr) return false;
  // Being interactable is not tested here but when the Hold is applied, so true says only that an
  // enabled button was found.
  Event e{held ? Event::Kind::Hold : Event::Kind::Unhold};
  e.button = b;
  queue_.push_back(std::move(e));
  return true;
}

InputField* Input::focused_field() const { return focused_.get(); }

void Input::set_focused_field(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  // The new field must be stored before the old one is deactivated: deactivate() clears the focus
  // if it still finds itself there, and would otherwise call back into this function.
  focused_ = field;
  if (old != nullptr && old->is_focused()) old->deactivate();
}

GameObject* Input::raycast(World& world, glm::vec2 p) {
  DrawList::collect(world, hit_items_);
  // Later items are drawn on top, so the walk from the back meets the topmost one first.
  for (auto it = hit_items_.rbegin(); it != hit_items_.rend(); ++it) {
    const Drawable& d = *it->drawable;
    if (!it->blocks_raycasts || !d.is_raycast_target()) continue;
    if (hits(d, p)) return &d.game_object();
  }
  return nullptr;
}

void Input::poll(World& world) {
  // held_ is left alone here, since a key stays held over frames until its KeyUp arrives.
  down_.fill(false);
  up_.fill(false);
  any_down_ = false;
  text_.clear();
  // An ended touch remains visible for the frame in which it ended and is removed here at the next
  // poll(). The others count as stationary until an event of this batch says otherwise.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  applying_.clear();
  // The batch is moved out before it runs. Events that a handler queues meanwhile land in queue_,
  // where they wait for the next poll() and cannot disturb the loop over applying_.
  applying_.swap(queue_);
  queue_.swap(later_);
  for (const Event& e : applying_) apply(world, e);

  // A held button lets go when it stops being usable (its touch is gone then).
  std::erase_if(presses_, [](const Press& p) {
    GameObject* o = p.target.get();
    if (o == nullptr || !o->active_in_hierarchy()) return true;
    if (Button* b = o->get_component<Button>()) {
      if (!b->is_held()) return true;
      if (!b->is_interactable_in_hierarchy() || !b->enabled()) {
        b->release(false);
        return true;
      }
    }
    return false;
  });
}

void Input::apply(World& world, const Event& e) {
  switch (e.kind) {
    case Event::Kind::KeyDown: {
      const std::size_t i = index(e.key);
      // A repeated KeyDown of a held key does not set down_ again, yet it still reaches the
      // focused field below, so key repeat keeps deleting with Backspace.
      if (!held_[i]) {
        held_[i] = true;
        down_[i] = true;
        any_down_ = true;
      }
      if (InputField* f = focused_field()) f->press_key(e.key);
      break;
    }
    case Event::Kind::KeyUp: {
      const std::size_t i = index(e.key);
      // A KeyUp without a KeyDown is ignored. If both come in one batch, down_ and up_ are both
      // true for the frame while held_ is already false.
      if (held_[i]) {
        held_[i] = false;
        up_[i] = true;
      }
      break;
    }
    case Event::Kind::TouchDown: touch_began(world, e.id, e.position); break;
    case Event::Kind::TouchMove: touch_moved(world, e.id, e.position); break;
    case Event::Kind::TouchUp: touch_ended(world, e.id, e.position); break;
    case Event::Kind::Text:
      text_ += e.text;
      if (InputField* f = focused_field()) f->type_text(e.text);
      break;
    case Event::Kind::CancelTouches:
      for (Touch& t : touches_) {
        t.phase = TouchPhase::Ended;
        hover(t.id, nullptr, t.position);
      }
      for (const Press& p : presses_)
        if (GameObject* o = p.target.get())
          if (Button* b = o->get_component<Button>(); b != nullptr && b->is_held()) b->release(false);
      presses_.clear();
      break;
    case Event::Kind::Click:
      // The button is checked again because it may have changed or gone between queueing and this
      // poll().
      if (Button* b = e.button.get(); b != nullptr && b->is_interactable_in_hierarchy()) b->click();
      break;
    case Event::Kind::Hold:
      if (Button* b = e.button.get(); b != nullptr && b->is_interactable_in_hierarchy() && !b->is_held()) {
        b->press();
        // Touch id -1 marks a hold without a finger, so the moves and ups of numbered fingers do
        // not end it, and Unhold removes only such records.
        presses_.push_back({-1, &b->game_object()});
      }
      break;
    case Event::Kind::Unhold:
      if (Button* b = e.button.get(); b != nullptr && b->is_held()) {
        b->release(false);
        std::erase_if(presses_, [&](const Press& p) { return p.touch_id == -1 && p.target.get() == &b->game_object(); });
      }
      break;
  }
}

void Input::touch_began(World& world, int id, glm::vec2 p) {
  auto existing = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
  // An entry that ended earlier in the same batch does not count as down, so a quick up and down
  // starts a new touch beside the ended one.
  if (existing != touches_.end() && existing->phase != TouchPhase::Ended) {
    touch_moved(world, id, p);  // a second "down" of a finger that is down
    return;
  }
  touches_.push_back({id, p, p, TouchPhase::Began});
  GameObject* hit = raycast(world, p);
  // The nearest handler up the hierarchy decides: a button or a field.
  Button* button = nullptr;
  InputField* field = nullptr;
  for (GameObject* o = hit; o != nullptr && button == nullptr && field == nullptr; o = o->parent()) {
    if (auto* b = o->get_component<Button>(); b != nullptr && b->enabled()) button = b;
    else if (auto* f = o->get_component<InputField>(); f != nullptr && f->enabled()) field = f;
  }
  // A tap anywhere but the focused field ends its edit.
  if (InputField* focused = focused_field(); focused != nullptr && focused != field) focused->deactivate();
  // The old field has finished its edit by now, so its on_end_edit runs before this field takes
  // the focus.
  if (field != nullptr && field->interactable && groups_allow_interaction(field->game_object())) field->activate();
  if (button != nullptr && button->is_interactable_in_hierarchy()) {
    button->press();
    presses_.push_back({id, &button->game_object()});
  }
  // This is independent of the button above: one touch can press a button and also reach a pointer
  // target. The hover comes first, so enter precedes down.
  if (PointerTarget* target = pointer_target_of(hit, pointer_targets_)) {
    hover(id, target, p);
    target->on_pointer_down.invoke(PointerEvent{id, p});
  }
}

void Input::hover(int id, PointerTarget* target, glm::vec2 p) {
  // A finger has at most one hover record, while a target counts the fingers over it. Records and
  // counts are both updated before the events run, so handlers see the new state.
  auto it = std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.touch_id == id; });
  PointerTarget* old = it != hovers_.end() ? it->target.get() : nullptr;
  if (old == target) return;
  if (it != hovers_.end()) hovers_.erase(it);
  if (target != nullptr) {
    hovers_.push_back({id, target});
    ++target->hovers_;
  }
  // Exit before enter, so a handler sees one hovered cell at a time.
  if (old != nullptr) {
    old->hovers_ = std::max(0, old->hovers_ - 1);
    old->on_pointer_exit.invoke(PointerEvent{id, p});
  }
  if (target != nullptr) target->on_pointer_enter.invoke(PointerEvent{id, p});
}

void Input::touch_moved(World& world, int id, glm::vec2 p) {
  for (Touch& t : touches_)
    if (t.id == id && t.phase != TouchPhase::Ended) {
      t.position = p;
      // A touch that began in this frame stays Began even if it also moved, so its start is not
      // hidden from update().
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
    }
  // The raycast is skipped unless a pointer target is enabled or this finger holds a press.
  bool any = pointer_targets_ > 0;
  for (const Press& press : presses_) any = any || press.touch_id == id;
  if (!any) return;
  GameObject* hit = raycast(world, p);
  Button* over = hit != nullptr ? handler<Button>(hit) : nullptr;
  std::erase_if(presses_, [&](const Press& press) {
    if (press.touch_id != id) return false;
    GameObject* o = press.target.get();
    Button* b = o != nullptr ? o->get_component<Button>() : nullptr;
    if (b == nullptr) return true;
    if (b == over) return false;
    b->release(false);  // slid off: released without a click
    return true;
  });
  if (pointer_targets_ > 0) hover(id, pointer_target_of(hit, pointer_targets_), p);
}

void Input::touch_ended(World& world, int id, glm::vec2 p) {
  for (Touch& t : touches_)
    if (t.id == id) {
      t.position = p;
      t.phase = TouchPhase::Ended;
    }
  // Leftover hovers count too, as they need their exit event even when no target is enabled any
  // more.
  bool any = pointer_targets_ > 0 || !hovers_.empty();
  for (const Press& press : presses_) any = any || press.touch_id == id;
  if (!any) return;
  GameObject* hit = raycast(world, p);
  if (PointerTarget* target = pointer_target_of(hit, pointer_targets_)) target->on_pointer_up.invoke(PointerEvent{id, p});
  hover(id, nullptr, p);
  Button* over = hit != nullptr ? handler<Button>(hit) : nullptr;
  // Copied first: a click action may change the presses (or load a scene).
  std::vector<Ref<GameObject>> released;
  std::erase_if(presses_, [&](const Press& press) {
    if (press.touch_id != id) return false;
    released.push_back(press.target);
    return true;
  });
  for (const Ref<GameObject>& target : released) {
    GameObject* o = target.get();
    Button* b = o != nullptr ? o->get_component<Button>() : nullptr;
    // It clicks only if the finger lifts over the button it pressed and that button is still
    // interactable. The is_held() test covers a button that an earlier action already released.
    if (b != nullptr && b->is_held()) b->release(b == over && b->is_interactable_in_hierarchy());
  }
}

}  // namespace kv
