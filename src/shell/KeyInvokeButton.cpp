/*
 * Polls the key each frame and goes through the button's own click(), so the key follows the same
 * path as a tap.
 */
#include "shell/KeyInvokeButton.h"

#include "engine/button.h"
#include "engine/input.h"
#include "engine/world.h"

void KeyInvokeButton::update() {
  const kv::Input* input = world().service<kv::Input>();
  if (input == nullptr || !input->key_down(keyCode) || input->wants_text_input()) return;
  if (auto* button = game_object().get_component<kv::Button>()) button->click();
}
