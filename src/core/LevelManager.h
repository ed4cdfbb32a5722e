#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace kv

// Announces each level: the banner with its number and the progress dots.
class LevelManager : public kv::SceneSingleton<LevelManager> {
 public:
  std::vector<kv::Ref<kv::Image>> dots;
  int level = 1;
  float transitionSpeed = 1.0f;
  bool allowTransition = false;
  kv::Ref<kv::GameObject> levels;
  kv::Ref<kv::GameObject> levelsEndless;
  kv::Ref<kv::Text> endlessLevelText;
  kv::Ref<kv::Animator> levelAnimator_Solo;
  kv::Ref<kv::Animator> levelAnimator_2P_B;
  kv::Ref<kv::Animator> levelAnimator_2P_R;
  std::vector<kv::Ref<kv::Text>> currentLevel_Texts;
  std::string audioSource;  // sound played with the banner; empty: none

  void SetBossFight();
  void SetEndless();
  void SetLevel(int newLevel, std::string_view custom);

 protected:
  void update() override;
};

// Moves the first `count` dots' alpha towards 1 by the fraction `t`; false
// once none of them is below 0.99 any more. The level display and the
// versus speed levels light their dots this way.
bool FadeInDots(const std::vector<kv::Ref<kv::Image>>& dots, int count, float t);
