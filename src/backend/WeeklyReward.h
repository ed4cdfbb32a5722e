#pragma once

#include "core/Window.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"

// The window that announces a weekly reward at start-up and claims it. Its
// content is its own object unless the scene gives it another.
class WeeklyReward : public Window {
 public:
  kv::Ref<kv::GameObject> ticketReward;
  kv::Ref<kv::Text> ticketAmountText;
  int uncollectedReward = 0;

  void SetReward(int reward);
  void ClaimRewards();
  bool IsOpen() const;

 private:
  kv::GameObject* Content();
};
