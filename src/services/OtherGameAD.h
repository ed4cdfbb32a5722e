#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/component.h"

class Window;

// The promotion of the maker's other game: a window that comes up in the
// menu now and then, unless the VIP panel already shows that game's advert.
// Counts real time, so it runs in the paused menu.
class OtherGameAD : public kv::Component {
 public:
  static constexpr float kShownSeconds = 14.0f;

  kv::Ref<Window> otherGameADWindow;
  float timer = 0.0f;
  float timeToAppear = 10.0f;
  bool countdown = false;
  bool disappear = false;
  kv::Ref<kv::GameObject> pellmoraAD;

 protected:
  void on_enable() override;
  void update() override;

 private:
  bool started_ = false;
};
