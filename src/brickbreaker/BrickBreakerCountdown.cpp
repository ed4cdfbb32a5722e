/*
 * Counts the seconds down while show is set and draws them as text and as the height of a bar.
 * Every change of countDown is followed by Redraw, so the two agree.
 */
#include "brickbreaker/BrickBreakerCountdown.h"

#include <algorithm>
#include <cstdio>

#include "engine/canvas_group.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/world.h"

void BrickBreakerCountdown::Show(bool value, float time) {
  show = value;
  countDown = time;
  Redraw();
}

void BrickBreakerCountdown::SetTime(float time) {
  countDown = time;
  Redraw();
}

void BrickBreakerCountdown::AddTime(float time) {
  countDown += time;
  Redraw();
}

void BrickBreakerCountdown::Redraw() {
  if (kv::Text* text = countDownText.get()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(countDown));
    text->set_text(buffer);
  }
  if (kv::GameObject* b = bar.get()) {
    // The current scale is read first so that x and z stay as they are. 60 seconds left give 60 /
    // 240 * 1200 = 300.
    glm::vec3 scale = b->transform().local_scale();
    // NOTE: the text goes on into negative seconds; the bar stops empty
    // instead of growing again upside down.
    scale.y = std::max(countDown, 0.0f) / kFullTime * kBarScale;
    b->transform().set_local_scale(scale);
  }
}

void BrickBreakerCountdown::update() {
  const float dt = world().time().delta_time;
  kv::CanvasGroup* g = group.get();
  if (show) {
    // The alpha moves by dt, so a full fade takes one second either way.
    if (g != nullptr) g->alpha = std::min(1.0f, g->alpha + dt);
    countDown -= dt;
    Redraw();
  } else if (g != nullptr) {
    g->alpha = std::max(0.0f, g->alpha - dt);
  }
}
