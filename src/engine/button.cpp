/*
 * Turns presses and releases into events and a tint, with held_ making repeated calls harmless.
 */
#include "engine/button.h"

#include "engine/canvas_group.h"
#include "engine/drawable.h"
#include "engine/game_object.h"

namespace kv {

bool Button::is_interactable_in_hierarchy() const {
  return interactable && groups_allow_interaction(game_object());
}

Drawable* Button::graphic() const {
  if (Drawable* d = target_graphic.get()) return d;
  return game_object().get_component_in_children<Drawable>();
}

void Button::awake() {
  if (!target_graphic) target_graphic = graphic();
  apply_tint();
}

void Button::click() {
  if (!is_interactable_in_hierarchy()) return;
  if (!held_) press();
  // If an on_press handler has already released the button, this does nothing and no click fires.
  release(true);
}

void Button::press() {
  if (held_) return;
  held_ = true;
  apply_tint();
  on_press.invoke();
}

void Button::release(bool click) {
  if (!held_) return;
  // Cleared before the events, so a handler that calls release() again returns at once.
  held_ = false;
  apply_tint();
  on_release.invoke();
  if (click) on_click.invoke();
}

// Interactability can change without a call to the button, so the tint is worked out anew each
// frame.
void Button::late_update() { apply_tint(); }

void Button::on_disable() {
  release(false);
  // Must follow release(), which applies a tint of its own.
  if (Drawable* d = graphic()) d->tint = Color::white();
}

void Button::apply_tint() {
  Drawable* d = graphic();
  if (d == nullptr) return;
  if (!is_interactable_in_hierarchy())
    d->tint = disabled_color;
  else
    d->tint = held_ ? pressed_color : normal_color;
}

}  // namespace kv
