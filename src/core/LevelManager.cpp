/*
 * Shows a level's number on the banner and lights one progress dot per level. SetLevel stores the
 * number, starts the banner and raises allowTransition; update then fades the dots frame by frame
 * through FadeInDots and lowers the flag once none is still fading.
 */
#include "core/LevelManager.h"

#include <string>

#include "core/GameModeManager.h"
#include "core/SoundPlayer.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/world.h"

void LevelManager::SetBossFight() {
  if (kv::GameObject* row = levels.get()) row->set_active(true);
}

void LevelManager::SetEndless() {
  if (kv::GameObject* counter = levelsEndless.get()) counter->set_active(true);
}

void LevelManager::SetLevel(int newLevel, std::string_view custom) {
  level = newLevel;
  allowTransition = true;
  if (kv::Text* text = endlessLevelText.get()) text->set_text(std::to_string(level));
  if (SoundPlayer* sound = SoundPlayer::In(world()); sound != nullptr && !audioSource.empty())
    sound->PlaySound(audioSource);
  const std::string banner = custom.empty() ? "Level " + std::to_string(level) : std::string(custom);
  for (auto& ref : currentLevel_Texts)
    if (kv::Text* text = ref.get()) text->set_text(banner);

  GameModeManager* modes = GameModeManager::Instance();
  // With no mode manager in the scene the two-player banners play, as for a mode that is not solo.
  if (modes != nullptr && modes->IsSolo()) {
    if (kv::Animator* a = levelAnimator_Solo.get()) a->play("Display");
  } else {
    if (kv::Animator* a = levelAnimator_2P_B.get()) a->play("Display");
    if (kv::Animator* a = levelAnimator_2P_R.get()) a->play("Display");
  }
}

void LevelManager::update() {
  if (!allowTransition) return;
  // Besides having no dot to light, a negative level must not reach FadeInDots: its cast to size_t
  // would make -1 a huge count and light every dot.
  if (level <= 0) {
    allowTransition = false;
    return;
  }
  if (!FadeInDots(dots, level, world().time().delta_time * transitionSpeed)) allowTransition = false;
}

bool FadeInDots(const std::vector<kv::Ref<kv::Image>>& dots, int count, float t) {
  bool fading = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count) && i < dots.size(); ++i) {
    kv::Image* dot = dots[i].get();
    if (dot == nullptr) continue;
    // Each step covers a fraction of what is left, so with t = 0.1 alpha goes 0, 0.1, 0.19, 0.271
    // and only nears 1. The 0.99 limit below is what ends the fade.
    dot->color = kv::Color::lerp(dot->color, dot->color.with_alpha(1.0f), t);
    if (dot->color.a < 0.99f) fading = true;
  }
  return fading;
}
