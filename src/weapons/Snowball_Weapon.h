#pragma once

#include <string>

#include "engine/ref.h"
#include "weapons/Weapon_VS.h"

namespace kv {
class CanvasGroup;
}

// The Christmas event's extra button: once the first level of a boss fight
// has begun it fades in, and every reloadTime seconds it throws one large,
// slow snowball that freezes the boss it hits.
class Snowball_Weapon : public Weapon_VS {
 public:
  bool gameStarted = false;
  kv::Ref<kv::CanvasGroup> canvasGroup;
  float soloReloadTime = 15.0f;
  float duoReloadTime = 30.0f;
  float snowballScale = 2.0f;  // on the template's scale
  float spawnOffsetX = 10.0f;
  float speedFactor = 0.3f;

  void Shoot(bool forced) override;
  void ActivateSnowball();

  // The cooldown as the button writes it: tenths cut off, shortest form.
  static std::string TimerText(float seconds);

 protected:
  void update() override;

 private:
  kv::Routine FadeIn();
  void SetVisible(float alpha, bool accepting);
};
