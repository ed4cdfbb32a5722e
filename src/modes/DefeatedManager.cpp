/*
 * Switches between the two defeat screens and shows or hides their window, while open_ and
 * offersRevive_ keep the state that callers query.
 */
#include "modes/DefeatedManager.h"

#include "core/Window.h"
#include "engine/game_object.h"

// Looked up on first use and then kept; the callers cope with null.
Window* DefeatedManager::TheWindow() {
  if (!window) window = get_component<Window>();
  return window.get();
}

void DefeatedManager::Open(bool hasRevive) {
  open_ = true;
  offersRevive_ = hasRevive;
  if (kv::GameObject* s = reviveScreen.get()) s->set_active(hasRevive);
  if (kv::GameObject* s = noReviveScreen.get()) s->set_active(!hasRevive);
  if (Window* w = TheWindow()) w->Appear();
}

void DefeatedManager::Close() {
  open_ = false;
  offersRevive_ = false;
  if (kv::GameObject* s = reviveScreen.get()) s->set_active(false);
  if (kv::GameObject* s = noReviveScreen.get()) s->set_active(false);
  if (Window* w = TheWindow()) w->Disappear();
}

// Exactly one of the two sets of life displays is left on.
void DefeatedManager::SetDifficulty(bool isHard) {
  for (const auto& ref : normalModeLives)
    if (kv::GameObject* o = ref.get()) o->set_active(!isHard);
  for (const auto& ref : hardModeLives)
    if (kv::GameObject* o = ref.get()) o->set_active(isHard);
}
