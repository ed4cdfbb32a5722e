/*
 * Alternates the promotion window between hidden and shown, with one timer serving both phases: 3
 * to 5 seconds before the first showing, then kShownSeconds on screen and 15 to 25 seconds hidden.
 */
#include "services/OtherGameAD.h"

#include "core/Window.h"
#include "engine/world.h"

void OtherGameAD::on_enable() {
  // Enabling again resumes the running phase instead of drawing a new delay.
  if (started_) return;
  started_ = true;
  timer = world().random().range(3.0f, 5.0f);
  countdown = true;
}

void OtherGameAD::update() {
  const float dt = world().time().unscaled_delta_time;
  if (countdown) {
    timer -= dt;
    if (timer > 0.0f) return;
    countdown = false;
    const kv::GameObject* other = pellmoraAD.get();
    // A VIP already sees the other game in the panel: no pop-up this visit.
    if (other != nullptr && other->active_in_hierarchy()) return;
    if (Window* window = otherGameADWindow.get()) window->Appear();
    disappear = true;
    timer = kShownSeconds;
  } else if (disappear) {
    timer -= dt;
    if (timer > 0.0f) return;
    disappear = false;
    if (Window* window = otherGameADWindow.get()) window->Disappear();
    timer = world().random().range(15.0f, 25.0f);
    countdown = true;
  }
}
