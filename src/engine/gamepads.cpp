/*
 * Turns pad events into queued key presses and releases. devices_ remembers the connected pads in
 * order of arrival, and slots_ holds what each seated pad is pressing. Events find their slot by
 * device id and are dropped when there is none. Stick and D-pad only update the slot;
 * update_direction() then compares the wanted direction with the one held and queues just the
 * changes, so presses and releases stay paired.
 */
#include "engine/gamepads.h"

#include <algorithm>

#include "engine/input.h"

namespace kv {

int Gamepads::slot_of(int device) const {
  for (int i = 0; i < kSlots; ++i)
    if (slots_[static_cast<std::size_t>(i)].device == device) return i;
  return -1;
}

void Gamepads::connected(int device) {
  // A repeated connect must not list the device twice, as connected_count() counts the entries.
  if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) return;
  devices_.push_back(device);
  fill_free_slots();
}

// Seated pads never move. With devices 5, 7 and 9, the first two are seated; when 5 leaves, 9
// takes slot 0 and 7 stays in slot 1.
void Gamepads::fill_free_slots() {
  for (const int device : devices_) {
    if (slot_of(device) >= 0) continue;
    for (Slot& slot : slots_) {
      if (slot.device >= 0) continue;
      slot = Slot{};
      slot.device = device;
      break;
    }
  }
}

// Queues a release only for keys recorded as down, then resets the slot, whose device of -1 marks
// it free.
void Gamepads::release(int index, Input& input) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  if (slot.heldLeft) input.queue_key_up(left_key(index));
  if (slot.heldRight) input.queue_key_up(right_key(index));
  if (slot.a) input.queue_key_up(a_key(index));
  if (slot.b) input.queue_key_up(b_key(index));
  if (slot.leftShoulder) input.queue_key_up(left_shoulder_key(index));
  if (slot.rightShoulder) input.queue_key_up(right_shoulder_key(index));
  slot = Slot{};
}

void Gamepads::disconnected(int device, Input& input) {
  // Has to precede fill_free_slots(), which would otherwise seat the leaving pad again.
  std::erase(devices_, device);
  const int index = slot_of(device);
  if (index < 0) return;
  release(index, input);
  fill_free_slots();
}

void Gamepads::stick(int device, float x, Input& input) {
  const int index = slot_of(device);
  if (index < 0) return;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  // Positive while the stick is still on the held side. Held left, x = -0.4 gives 0.4 and keeps
  // the push; -0.3 gives 0.3 and lets go. A flick to 0.8 gives -0.8, so the left push ends and the
  // right one starts in the same call.
  const float lean = x * static_cast<float>(slot.stick);  // along the held side
  if (slot.stick != 0 && lean < kReleaseAt) slot.stick = 0;
  if (slot.stick == 0) {
    if (x >= kPushAt) slot.stick = 1;
    else if (x <= -kPushAt) slot.stick = -1;
  }
  update_direction(index, input);
}

void Gamepads::button(int device, Button b, bool down, Input& input) {
  const int index = slot_of(device);
  if (index < 0) return;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  switch (b) {
    case Button::DpadLeft: slot.dpadLeft = down; break;
    case Button::DpadRight: slot.dpadRight = down; break;
    case Button::A:
    case Button::B:
    case Button::LeftShoulder:
    case Button::RightShoulder: {
      bool& held = b == Button::A ? slot.a : b == Button::B ? slot.b : b == Button::LeftShoulder ? slot.leftShoulder
                                                                                                 : slot.rightShoulder;
      // A repeated report of the same state queues nothing.
      if (held == down) return;
      held = down;
      const Key key = b == Button::A ? a_key(index)
                      : b == Button::B ? b_key(index)
                      : b == Button::LeftShoulder ? left_shoulder_key(index)
                                                  : right_shoulder_key(index);
      if (down) input.queue_key_down(key);
      else input.queue_key_up(key);
      return;
    }
  }
  update_direction(index, input);
}

void Gamepads::update_direction(int index, Input& input) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  // Stick and D-pad share one key, so letting go of one while the other still pushes queues no
  // release. Opposite pushes hold both keys.
  const bool left = slot.stick < 0 || slot.dpadLeft;
  const bool right = slot.stick > 0 || slot.dpadRight;
  if (left != slot.heldLeft) {
    slot.heldLeft = left;
    if (left) input.queue_key_down(left_key(index));
    else input.queue_key_up(left_key(index));
  }
  if (right != slot.heldRight) {
    slot.heldRight = right;
    if (right) input.queue_key_down(right_key(index));
    else input.queue_key_up(right_key(index));
  }
}

}  // namespace kv
