#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace kv

// The brick breaker's clock: the seconds left, with one decimal, and a bar
// that shrinks with them. It runs on below 0; nothing happens when it does.
class BrickBreakerCountdown : public kv::Component {
 public:
  bool show = false;
  kv::Ref<kv::CanvasGroup> group;
  float countDown = kFullTime;
  kv::Ref<kv::Text> countDownText;
  // Its y scale is the time left as a share of the full bar.
  kv::Ref<kv::GameObject> bar;

  static constexpr float kFullTime = 240.0f;
  static constexpr float kBarScale = 1200.0f;

  void Show(bool value, float time);
  void SetTime(float time);
  void AddTime(float time);
  void Redraw();

 protected:
  void update() override;
};
