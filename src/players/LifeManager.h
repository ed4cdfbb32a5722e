#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Image;
}  // namespace kv

// The two rows of life icons. The modes own the counters; this display only
// mirrors them, so a mode calls it exactly when it changes a counter.
class LifeManager : public kv::SceneSingleton<LifeManager> {
 public:
  kv::Ref<kv::GameObject> redLives;
  kv::Ref<kv::GameObject> blueLives;
  kv::Ref<kv::GameObject> redLivesBackground;
  kv::Ref<kv::GameObject> blueLivesBackground;
  std::string lifeTemplate;            // object template: an icon with a Life
  std::string lifeBackgroundTemplate;  // object template: a background slot
  std::string redSprite;
  std::string blueSprite;
  std::string sharedSprite;
  kv::Color redLifeBackgroundColor = kv::Color::white();
  kv::Color blueLifeBackgroundColor = kv::Color::white();
  kv::Color redShadowColor = kv::Color::black();
  kv::Color blueShadowColor = kv::Color::black();

  void SetLives(int lives, bool isShared);
  void LoseLife(bool isRed);
  void LoseSharedLife();
  void ReceiveLife(bool isRed);
  void ReceiveSharedLife();
  int GetLives(bool isRed) const;
  void RemoveLives();
  void Test();
  void Test2();
  void ShowLives();

 private:
  kv::GameObject* AddIcon(kv::GameObject* row, const std::string& sprite, kv::Color shadow,
                          std::vector<kv::Image*>& images);
  kv::GameObject* AddSlot(kv::GameObject* row, kv::Color color, std::vector<kv::Image*>& images);
};
