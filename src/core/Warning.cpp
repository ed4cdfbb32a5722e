/*
 * Fills the banner with a message, turns it towards a player and plays its entry animation. The
 * clip's WarningOver event then empties the text and makes text and background transparent. A
 * message that arrives while "Appear" is playing is dropped, not queued.
 */
#include "core/Warning.h"

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"

void Warning::start() {
  if (!animator) animator = get_component<kv::Animator>();
  if (kv::Animator* a = animator.get()) {
    if (!a->has_state("Appear")) a->add_state("Appear", "warning_appear");
    kv::Ref<Warning> self = this;
    a->on_event("WarningOver", [self] {
      if (Warning* w = self.get()) w->WarningOver();
    });
  }
}

bool Warning::IsAppearing() const {
  const kv::Animator* a = animator.get();
  return a != nullptr && a->is_playing() && a->current_state() == "Appear";
}

// Scaling x and y by -1 together amounts to half a turn, so the text reads upside down for the
// opposite player but is not mirrored.
void Warning::ShowWarning(std::string_view message, bool isRed) { Show(message, isRed ? 1.0f : -1.0f); }

void Warning::ShowWarning_Buttons(std::string_view message) { Show(message, 1.0f); }

void Warning::Show(std::string_view message, float scale) {
  if (IsAppearing()) return;
  transform().set_local_scale({scale, scale, 1.0f});
  if (kv::Text* text = warningText.get()) {
    text->text = std::string(message);
    text->color.a = 1.0f;
  }
  if (kv::Image* image = backgroundImage.get()) image->color.a = 1.0f;
  if (kv::Animator* a = animator.get()) a->play("Appear");
}

void Warning::WarningOver() {
  if (kv::Text* text = warningText.get()) {
    text->text.clear();
    text->color.a = 0.0f;
  }
  if (kv::Image* image = backgroundImage.get()) image->color.a = 0.0f;
}
