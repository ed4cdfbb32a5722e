#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/text.h"

// The window that announces a weekly reward at start-up and claims it.
// Opens and closes itself: active with "Appear", then "Disappear" and
// inactive, through an Animator on its object when it has those states.
class WeeklyReward : public kv::Component {
 public:
  kv::Ref<kv::GameObject> ticketReward;
  kv::Ref<kv::Text> ticketAmountText;
  int uncollectedReward = 0;
  // The window's panel; its own object when unset.
  kv::Ref<kv::GameObject> window;

  void SetReward(int reward);
  void ClaimRewards();
  bool IsOpen() const;

 private:
  kv::GameObject* Panel() const;
};
