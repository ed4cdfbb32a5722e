/*
 * Eases a bar button between its active and inactive look. Activate and Deactivate set the targets
 * and switch title and animator at once; update then covers part of the remaining way each frame,
 * in unscaled time, so it also moves while the game is paused.
 */
#include "shell/BottomBarMenu.h"

#include <algorithm>

#include "engine/world.h"

namespace {
float Step(float unscaledDelta, float speed) { return std::clamp(unscaledDelta * speed, 0.0f, 1.0f); }
}  // namespace

void BottomBarMenu::Activate() {
  targetScale = activeScale;
  targetY = activeY;
  if (kv::Text* t = title.get()) t->game_object().set_active(true);
  if (kv::Animator* a = myAnimator.get()) a->set_enabled(true);
}

void BottomBarMenu::Deactivate() {
  targetScale = inactiveScale;
  targetY = inactiveY;
  if (kv::Text* t = title.get()) t->game_object().set_active(false);
  if (kv::Animator* a = myAnimator.get()) a->set_enabled(false);
}

void BottomBarMenu::on_enable() {
  // Runs once, since `isActive` does not follow later changes: enabling again would otherwise
  // re-activate a button that Deactivate has switched off.
  if (started_) return;
  started_ = true;
  if (isActive) Activate();
}

void BottomBarMenu::update() {
  const float dt = world().time().unscaled_delta_time;
  kv::Transform& t = game_object().transform();
  const float grow = Step(dt, scaleSpeed);
  t.set_local_scale(t.local_scale() + (targetScale - t.local_scale()) * grow);
  glm::vec3 p = t.local_position();
  const float move = Step(dt, transitionSpeed);
  p.y += (targetY * unitSize - p.y) * move;
  p.z += (0.0f - p.z) * move;
  t.set_local_position(p);
}
