#pragma once

#include "engine/image.h"
#include "engine/ref.h"
#include "engine/text.h"

namespace kv {
class GameObject;
}

// A segmented bar: the coupon progress of the menu and the stat bars of the
// ship, weapon and editor screens. The divider marks under dividersParent
// set its scale: with n dividers, n + 1 units fill its 5-unit length.
class ProgressionBar : public kv::Component {
 public:
  int value = 0;
  kv::Ref<kv::GameObject> dividersParent;
  int dividers = 0;
  float step = 5.0f;
  kv::Ref<kv::Image> bar;
  kv::Ref<kv::GameObject> iconTransform;
  float iconStartX = 47.5f;
  float iconStep = 0.25f;
  kv::Ref<kv::Text> progressText;
  int progressMax = 20;
  // Canvas units per bar unit: the bar and the icon are laid out in bar
  // units (the bar is 5 long, the icon runs from -2.5 to +2.5).
  float unitSize = 1.0f;

  // -1 keeps the current value and only redraws.
  void SetProgression(int setValue);

 protected:
  void on_enable() override;

 private:
  void CountDividers();
};
