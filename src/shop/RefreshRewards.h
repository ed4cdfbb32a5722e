#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

// A checklist of rewards: each line shows done once its key reaches the amount.
class RefreshRewards : public kv::Component {
 public:
  struct Reward {
    std::string rewardPref;
    int rewardAmount = 1;
    kv::Ref<kv::GameObject> notCompleted, completed;
  };
  std::vector<Reward> rewards;

  void Refresh();

 protected:
  void start() override { Refresh(); }
};
