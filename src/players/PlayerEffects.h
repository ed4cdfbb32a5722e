#pragma once

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class SpriteRenderer;
}

enum class PlayerEffect : std::int32_t { None = 0, TransparentPulse = 1, Flash = 2 };
enum class TransparentPulseState : std::int32_t { DecreaseAlpha = 0, IncreaseAlpha = 1 };

// How a ship model looks when hit (it blinks) and when it gains a life (a
// white flash).
class PlayerEffects : public kv::Component {
 public:
  struct PlayerSprite {
    kv::Ref<kv::SpriteRenderer> spriteRenderer;
    kv::Color defaultColor = kv::Color::white();  // captured when the effects first update
    float maxAlpha = 1.0f;
  };
  std::vector<PlayerSprite> playerSprites;
  PlayerEffect currentEffect = PlayerEffect::None;
  TransparentPulseState currentPulseState = TransparentPulseState::DecreaseAlpha;
  int transparentPulseAmount = 1;
  // NOTE: a hit blinks the ship deep and quick enough to read at a glance:
  // three pulses of about 0.9 s, down to 15 %, end with the 2.8 s of
  // invincibility, so the blink also tells when the ship can be hit again.
  float transparentSpeed = 0.5f;
  float transparentTargetAlpha = 0.15f;
  // The white flash of a gained life fades at its own rate, whatever the blink's.
  float flashRate = 12.0f;
  float alphaModifier = 1.0f;
  float lerp = 0.0f;

  void TransparentPulse(int amount);
  void Flash();
  void StopFlash();

 protected:
  void start() override;
  void update() override;

 private:
  void CaptureDefaults();
  void RestoreDefaults();
  // With a count of 2 the first cycle peaks at 0.75 of maxAlpha and the last returns to all of it.
  float PulseFactor() const { return transparentPulseAmount == 1 ? 1.0f : 0.75f; }
  void ApplyPulseAlpha();
  void StepPulse(float dt);
  void StepFlash(float dt);
  bool captured_ = false;
};
