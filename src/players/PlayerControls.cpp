/*
 * Switches the on-screen movement buttons by activating or deactivating their game objects; all
 * four start hidden in awake, and the Show calls only add buttons, so going from both sides to one
 * needs HideAll first.
 */
#include "players/PlayerControls.h"

#include "engine/game_object.h"

namespace {
void SetShown(const kv::Ref<kv::GameObject>& control, bool shown) {
  if (kv::GameObject* object = control.get()) object->set_active(shown);
}
}  // namespace

void PlayerControls::awake() { HideAll(); }

void PlayerControls::HideAll() {
  SetShown(redRightControl, false);
  SetShown(redLeftControl, false);
  SetShown(blueRightControl, false);
  SetShown(blueLeftControl, false);
}

void PlayerControls::ShowRed() {
  SetShown(redRightControl, true);
  SetShown(redLeftControl, true);
}

void PlayerControls::ShowBlue() {
  SetShown(blueRightControl, true);
  SetShown(blueLeftControl, true);
}

void PlayerControls::ShowAll() {
  ShowRed();
  ShowBlue();
}
