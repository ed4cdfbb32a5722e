#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class GameObject;
}
class Window;

// The defeat screen, with or without the offer of a revive by advert.
class DefeatedManager : public kv::Component {
 public:
  kv::Ref<kv::GameObject> reviveScreen;
  kv::Ref<kv::GameObject> noReviveScreen;
  std::vector<kv::Ref<kv::GameObject>> normalModeLives;
  std::vector<kv::Ref<kv::GameObject>> hardModeLives;
  // The window the screen is shown in; the one on this object when unset.
  kv::Ref<Window> window;

  void Open(bool hasRevive);
  void Close();
  void SetDifficulty(bool isHard);

  bool IsOpen() const { return open_; }
  bool OffersRevive() const { return open_ && offersRevive_; }

 private:
  Window* TheWindow();
  bool open_ = false;
  bool offersRevive_ = false;
};
