#pragma once

#include "engine/color.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ref.h"

namespace kv {

class Drawable;

// A touch button on an object with an Image (its hit area is the Image's
// rect). A touch that begins on it presses it (on_press, is_held()); lifting
// it over the button releases it and clicks (on_release, then on_click);
// moving off the button releases it without a click. While pressed the
// target graphic is tinted pressed_color; while not interactable it is
// tinted disabled_color and ignores touches (a held button is released when
// it becomes non-interactable).
class Button : public Component {
 public:
  bool interactable = true;
  Event<> on_click;
  Event<> on_press;
  Event<> on_release;

  // Tinted drawable; by default the first drawable on this object or below it.
  Ref<Drawable> target_graphic;
  Color normal_color = Color::white();
  Color pressed_color = Color::rgb8(200, 200, 200);
  Color disabled_color = Color::rgb8(200, 200, 200, 128);

  bool is_held() const { return held_; }
  // Interactable, and no CanvasGroup above it says otherwise.
  bool is_interactable_in_hierarchy() const;

  // Clicks as a completed tap would (press, release, click), if interactable.
  void click();

  // Called by Input.
  void press();
  void release(bool click);

 protected:
  void awake() override;
  void late_update() override;
  void on_disable() override;

 private:
  void apply_tint();
  Drawable* graphic() const;
  bool held_ = false;
};

}  // namespace kv
