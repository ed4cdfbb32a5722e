#pragma once

#include <array>
#include <vector>

#include "engine/key.h"

namespace kv {

class Input;

// Turns game pads into keys of the Input: the first two pads that are
// connected take the pad slots 1 and 2 in the order they came; a third waits
// and takes the slot that a leaving pad frees. For each slot the left stick
// and the D-pad push toward the screen's left or right (either one holds the
// direction), and A, B and the two shoulder buttons are buttons. A pad that leaves lets go of what it
// held. Front ends feed it the pads' events with their own device ids.
class Gamepads {
 public:
  enum class Button { A, B, DpadLeft, DpadRight, LeftShoulder, RightShoulder };

  static constexpr int kSlots = 2;
  // How far the stick must lean to push (as a share of full travel), and
  // how far back it must come to let go, so a stick resting near the edge
  // does not chatter.
  static constexpr float kPushAt = 0.5f;
  static constexpr float kReleaseAt = 0.35f;

  void connected(int device);
  void disconnected(int device, Input& input);
  // The left stick's horizontal lean, -1 (left) .. 1 (right).
  void stick(int device, float x, Input& input);
  void button(int device, Button b, bool down, Input& input);

  // The slot (0 or 1) of a device, or -1 while it waits or is unknown.
  int slot_of(int device) const;
  int connected_count() const { return static_cast<int>(devices_.size()); }

  // The key of a slot's control.
  static Key left_key(int slot) { return slot == 0 ? Key::Pad1Left : Key::Pad2Left; }
  static Key right_key(int slot) { return slot == 0 ? Key::Pad1Right : Key::Pad2Right; }
  static Key a_key(int slot) { return slot == 0 ? Key::Pad1A : Key::Pad2A; }
  static Key b_key(int slot) { return slot == 0 ? Key::Pad1B : Key::Pad2B; }
  static Key left_shoulder_key(int slot) { return slot == 0 ? Key::Pad1LeftShoulder : Key::Pad2LeftShoulder; }
  static Key right_shoulder_key(int slot) { return slot == 0 ? Key::Pad1RightShoulder : Key::Pad2RightShoulder; }

 private:
  struct Slot {
    int device = -1;
    int stick = 0;  // -1, 0, 1
    bool dpadLeft = false, dpadRight = false, a = false, b = false, leftShoulder = false, rightShoulder = false;
    bool heldLeft = false, heldRight = false;
  };
  void update_direction(int slot, Input& input);
  void release(int slot, Input& input);
  void fill_free_slots();

  std::vector<int> devices_;  // in the order they came
  std::array<Slot, kSlots> slots_{};
};

}  // namespace kv
