#pragma once

#include <vector>

#include "engine/ref.h"
#include "engine/scene_singleton.h"

namespace kv {
class GameObject;
class Image;
class LayoutRow;
class Text;
}  // namespace kv
class Upgrade;
class Window;

// The choice between levels: each player picks one upgrade card on their
// own half; a countdown picks the first card for a player who does not.
class UpgradeManager : public kv::SceneSingleton<UpgradeManager> {
 public:
  std::vector<kv::Ref<kv::Image>> images;
  std::vector<kv::Ref<kv::Text>> redTexts;
  std::vector<kv::Ref<kv::Text>> blueTexts;
  float appearSpeed = 5.0f;
  float lerp = 0.0f;
  kv::Ref<Window> windowRed;
  kv::Ref<Window> windowBlue;
  kv::Ref<kv::Image> windowHider;
  float timeToUpgrade = 20.0f;
  float timer = 0.0f;
  kv::Ref<kv::Text> timeRed;
  kv::Ref<kv::Text> timeBlue;
  bool redReady = false;
  bool blueReady = false;
  std::vector<kv::Ref<Upgrade>> upgradesRed;
  std::vector<kv::Ref<Upgrade>> upgradesBlue;
  kv::Ref<kv::LayoutRow> redUpgradesParent;
  kv::Ref<kv::LayoutRow> blueUpgradesParent;
  kv::Ref<kv::GameObject> redTextsParent;
  kv::Ref<kv::GameObject> blueTextsParent;
  bool appear = false;
  bool redDisappear = false;
  bool blueDisappear = false;

  static constexpr float kWideSpacing = 11.5f;
  static constexpr float kCaptionLead = 5.0f;  // captions fade in this many times faster
  static constexpr float kNarrowSpacing = 8.0f;

  void ShowUpgrades();
  void RedSelected();
  void BlueSelected();
  void HideUpgrades();

  bool IsRed(const Upgrade& card) const;
  // The countdown reached its last second.
  bool CountdownOver() const { return appear && static_cast<int>(timer) <= 0; }

 protected:
  void start() override;
  void update() override;

 private:
  void CountdownEnd();
  void Continue();
  static void SetAlpha(kv::Text* text, float alpha);
  static bool IsSolo();
  static void ClickFirstShown(const std::vector<kv::Ref<Upgrade>>& cards);
};
