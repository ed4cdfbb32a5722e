#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "economy/BackgroundSettings.h"
#include "engine/color.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class Animator;
class GameObject;
class Image;
}  // namespace kv
class BackgroundItem;

// The chosen background and its three soft blur layers, which the match
// modes place: all in the middle, or Blue's at the top and Red's at the
// bottom so each player's half glows in its colour. The player sides follow
// the player switch, so each glow stays on its own ship's edge.
class BackgroundManager : public kv::SceneSingleton<BackgroundManager> {
 public:
  struct BlurLayer {
    kv::Ref<kv::Image> image;
    kv::Ref<kv::GameObject> position;
    glm::vec3 targetPosition{0.0f};
    kv::Color targetColor = kv::Color::white();
  };
  BlurLayer defaultBlur, blueBlur, redBlur;
  kv::Color defaultColor_Base = kv::Color::white();
  kv::Color blueColor_Base = kv::Color::white();
  kv::Color redColor_Base = kv::Color::white();
  kv::Color backgroundColor_Base = kv::Color::black();
  float lowAlpha = 120.0f;   // of 255
  float fullAlpha = 130.0f;  // of 255
  glm::vec3 topPosition{0.0f, 300.0f, 0.0f};
  glm::vec3 middlePosition{0.0f};
  glm::vec3 bottomPosition{0.0f, -300.0f, 0.0f};
  float transitionSpeed = 5.0f;
  float colorChangeSpeed = 5.0f;
  std::vector<BackgroundSettings> backgroundSettings;
  kv::Ref<kv::Image> backgroundBackground;
  kv::Ref<kv::GameObject> backgroundPattern;  // holds the pattern's tiles
  kv::Ref<kv::Image> backgroundClone;
  kv::Ref<kv::Animator> cloneAnimation;
  kv::Ref<kv::GameObject> backgroundList;  // the entries, BackgroundItem children
  kv::Ref<kv::GameObject> snowEffect;
  // The pattern's tiles, in canvas units, over an area this large.
  float tileSize = 160.0f;
  float patternWidth = 1080.0f, patternHeight = 1920.0f;

  static constexpr int kChristmasBackground = 10;

  void SelectByID(int id);
  void Select(BackgroundItem& background);
  void SetDefault();
  void SetPlayerSides();
  void SetTop();
  void HideBlue();
  void HideRed();

  const BackgroundSettings* Settings(int id) const;

 protected:
  void on_enable() override;
  void update() override;

 private:
  void SetPattern(const BackgroundSettings& settings);
  void FollowPlayerSwitch();
  bool started_ = false;
  // The player switch has turned the playground: Red flies at the top.
  bool sidesSwitched_ = false;
};
