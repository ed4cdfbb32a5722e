#pragma once

#include <vector>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Image;
}  // namespace kv

// Raises the versus fire rate in steps during a match: every nextLevelTime
// seconds each versus weapon reloads faster, and one more dot lights up,
// until every dot is lit.
class VersusSpeedManager : public kv::SceneSingleton<VersusSpeedManager> {
 public:
  std::vector<kv::Ref<kv::Image>> dots;
  int level = 1;
  float transitionSpeed = 1.0f;
  bool allowTransition = false;
  kv::Ref<kv::GameObject> levels;
  bool matchStarted = false;
  kv::Ref<kv::GameObject> redWeapons_L;
  kv::Ref<kv::GameObject> redWeapons_R;
  kv::Ref<kv::GameObject> blueWeapons_L;
  kv::Ref<kv::GameObject> blueWeapons_R;
  float nextLevelTime = 9.0f;
  float currentCounter = 9.0f;

  static constexpr float kReloadFactor = 0.89f;

  void MatchStarted();
  void SetLevel(int newLevel);

 protected:
  void update() override;

 private:
  void NextLevel();
  void FadeDots(float dt);
};
