/*
 * Keeps the cooldown of a versus weapon and shows it on the button. update counts up and passes
 * the remaining time to SetCooldown, which draws it or hands over to ReadyToShoot at zero.
 * TakeShot restarts the clock. The base Shoot fires nothing.
 */
#include "weapons/Weapon_VS.h"

#include <cstdio>

#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"

void Weapon_VS::Shoot(bool) {}

void Weapon_VS::update() {
  if (!isActivated) return;
  reloadCounter += world().time().delta_time;
  float timeLeft = reloadTime - reloadCounter;
  // Clamping to exactly zero is what makes the equality test on the next line reliable.
  if (timeLeft <= 0.0f) timeLeft = 0.0f;
  SetCooldown(timeLeft, timeLeft == 0.0f);
}

float Weapon_VS::GetOneDecimal(float value) { return static_cast<float>(static_cast<int>(value * 10.0f)) / 10.0f; }

// Works on whole tenths: 1.27 becomes 12 and shows "1.2", while 0.05 becomes 0 and shows "0".
std::string Weapon_VS::OneDecimalText(float value) {
  const int tenths = static_cast<int>(value * 10.0f);
  if (tenths % 10 == 0) return std::to_string(tenths / 10);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", GetOneDecimal(value));
  return buffer;
}

void Weapon_VS::SetCooldown(float timeLeft, bool done) {
  if (done) {
    ReadyToShoot();
    return;
  }
  if (kv::Text* timer = cooldownTimer.get()) timer->set_text(OneDecimalText(timeLeft));
  if (kv::Image* bar = cooldownBackground.get()) bar->fill_amount = reloadTime > 0.0f ? timeLeft / reloadTime : 0.0f;
  if (kv::Text* ready = shootReady.get(); ready != nullptr && ready->text == kShootReady) ready->set_text("");
}

void Weapon_VS::ReadyToShoot() {
  if (kv::Text* timer = cooldownTimer.get()) timer->set_text("");
  if (kv::Image* bar = cooldownBackground.get()) bar->fill_amount = 0.0f;
  if (kv::Text* ready = shootReady.get()) ready->set_text(kShootReady);
}

bool Weapon_VS::TakeShot(bool forced) {
  if (!forced && reloadCounter < reloadTime) return false;
  reloadCounter = 0.0f;
  if (kv::Text* ready = shootReady.get()) ready->set_text("");
  return true;
}
