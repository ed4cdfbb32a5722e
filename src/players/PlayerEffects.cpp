/*
 * Drives the blink and the white flash of a ship's sprites by writing their colours each frame.
 * One effect runs at a time: a pulse replaces whatever is running, while a flash gives way to it.
 * Both rest on the default colours captured beforehand, which is what they return to.
 */
#include "players/PlayerEffects.h"

#include "core/MatchMath.h"
#include "engine/sprite_renderer.h"
#include "engine/world.h"

// Runs once, before an effect first touches a sprite, even if that comes ahead of start. A later
// capture would record a blinking or white colour as the default.
void PlayerEffects::CaptureDefaults() {
  if (captured_) return;
  captured_ = true;
  for (auto& entry : playerSprites)
    if (kv::SpriteRenderer* sprite = entry.spriteRenderer.get()) entry.defaultColor = sprite->color;
}

void PlayerEffects::start() { CaptureDefaults(); }

void PlayerEffects::RestoreDefaults() {
  for (auto& entry : playerSprites)
    if (kv::SpriteRenderer* sprite = entry.spriteRenderer.get()) sprite->color = entry.defaultColor;
}

// Pulses before the last are dimmed to 75 %: at a modifier of 0.15 and a full maxAlpha, alpha is
// 0.1125 with three pulses left and 0.15 in the last.
void PlayerEffects::ApplyPulseAlpha() {
  const float f = PulseFactor();
  for (auto& entry : playerSprites)
    if (kv::SpriteRenderer* sprite = entry.spriteRenderer.get()) sprite->color.a = entry.maxAlpha * alphaModifier * f;
}

void PlayerEffects::TransparentPulse(int amount) {
  CaptureDefaults();
  if (currentEffect != PlayerEffect::None) RestoreDefaults();
  currentPulseState = TransparentPulseState::DecreaseAlpha;
  transparentPulseAmount = amount;
  // NOTE: lerp is kept, so a pulse that interrupts another continues from
  // the progress reached.
  if (amount > 0) currentEffect = PlayerEffect::TransparentPulse;
}

void PlayerEffects::Flash() {
  CaptureDefaults();
  if (currentEffect != PlayerEffect::None) return;
  for (auto& entry : playerSprites)
    if (kv::SpriteRenderer* sprite = entry.spriteRenderer.get()) sprite->color = kv::Color::white();
  currentEffect = PlayerEffect::Flash;
}

void PlayerEffects::StopFlash() { currentEffect = PlayerEffect::None; }

void PlayerEffects::update() {
  const float dt = world().time().delta_time;
  if (currentEffect == PlayerEffect::TransparentPulse) StepPulse(dt);
  else if (currentEffect == PlayerEffect::Flash) StepFlash(dt);
}

void PlayerEffects::StepPulse(float dt) {
  lerp += dt / transparentSpeed;
  if (currentPulseState == TransparentPulseState::DecreaseAlpha) {
    alphaModifier = match::SmoothStep(1.0f, transparentTargetAlpha, lerp);
    ApplyPulseAlpha();
    // Turns round a twentieth of the range early: with a target of 0.15 the fade counts as done at
    // 0.1925.
    if (alphaModifier <= transparentTargetAlpha + (1.0f - transparentTargetAlpha) / 20.0f) {
      lerp = 0.0f;
      currentPulseState = TransparentPulseState::IncreaseAlpha;
    }
    return;
  }
  alphaModifier = match::SmoothStep(transparentTargetAlpha, 1.0f, lerp);
  ApplyPulseAlpha();
  if (alphaModifier >= 0.985f) {
    lerp = 0.0f;
    // Taken before the count drops, so the last pulse still has factor 1 and ends at the full
    // maxAlpha.
    const float f = PulseFactor();
    for (auto& entry : playerSprites)
      if (kv::SpriteRenderer* sprite = entry.spriteRenderer.get()) sprite->color.a = entry.maxAlpha * f;
    currentPulseState = TransparentPulseState::DecreaseAlpha;
    const int before = transparentPulseAmount;
    transparentPulseAmount -= 1;
    if (before <= 1) currentEffect = PlayerEffect::None;
  }
}

void PlayerEffects::StepFlash(float dt) {
  if (currentPulseState == TransparentPulseState::IncreaseAlpha) {
    currentEffect = PlayerEffect::None;
    return;
  }
  bool done = true;
  for (auto& entry : playerSprites) {
    kv::SpriteRenderer* sprite = entry.spriteRenderer.get();
    if (sprite == nullptr) continue;
    // Each frame covers a share of what is left, 0.24 of it at 0.02 s and rate 12, so the end is
    // judged by near equality.
    sprite->color = kv::Color::lerp(sprite->color, entry.defaultColor, dt * flashRate);
    if (!match::NearlyEqual(sprite->color, entry.defaultColor)) done = false;
  }
  if (done) currentEffect = PlayerEffect::None;
}
