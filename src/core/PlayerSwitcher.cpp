/*
 * Counts down switchTime seconds and then turns the playground, over and over. Nothing runs until
 * StartCounter, as awake leaves the counter inactive and its display hidden; from then on update
 * lowers the timer, calls SwitchSides when it runs out and writes one text to both labels.
 */
#include "core/PlayerSwitcher.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/world.h"

std::string PlayerSwitcher::CountdownText(float seconds) {
  // The floor works towards minus infinity: 4.98 gives 49 tenths and "4.9", 3.04 gives 30 and "3",
  // -0.25 gives -3 and "-0.3".
  const long tenths = static_cast<long>(std::floor(10.0f * seconds));
  const long whole = tenths / 10;
  const long decimal = tenths % 10;
  if (decimal == 0) return std::to_string(whole);
  // Between -1 and 0 the whole part has no sign of its own.
  std::string text = tenths < 0 && whole == 0 ? "-0" : std::to_string(whole);
  return text + "." + std::to_string(decimal < 0 ? -decimal : decimal);
}

void PlayerSwitcher::awake() {
  if (kv::Text* text = redText.get()) text->set_text("");
  if (kv::Text* text = blueText.get()) text->set_text("");
  isActive = false;
  timer = switchTime;
  if (kv::GameObject* display = content.get()) display->set_active(false);
}

void PlayerSwitcher::StartCounter() {
  isActive = true;
  timer = switchTime;
  if (kv::GameObject* display = content.get()) display->set_active(true);
}

void PlayerSwitcher::update() {
  if (!isActive) return;
  timer -= world().time().delta_time;
  if (timer <= 0.0f) {
    SwitchSides();
    // Restarts from the full time; what the last frame overshot is not carried over.
    timer = switchTime;
  }
  const std::string text = CountdownText(timer);
  if (kv::Text* label = redText.get()) label->set_text(text);
  if (kv::Text* label = blueText.get()) label->set_text(text);
}

void PlayerSwitcher::SwitchSides() {
  switched = !switched;
  if (kv::GameObject* ground = playground.get()) {
    const glm::vec3 s = ground->transform().local_scale();
    // Negating both x and y equals a half turn, and a second call undoes it: (2, 2) becomes (-2,
    // -2), then (2, 2) again. z becomes 1 whatever it was.
    ground->transform().set_local_scale({-s.x, -s.y, 1.0f});
  }
}
