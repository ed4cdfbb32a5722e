#pragma once

#include "core/Services.h"

// The receivers of the daily rewarded videos: the daily ticket (20 tickets
// instead of 10) and the daily boss schedule (one more try). Each is
// answered by its screen's component once it has one; until then a reward
// earned reaches nobody.
class DailyTicketReward {
 public:
  virtual ~DailyTicketReward() = default;
  virtual void WatchedAD() = 0;

  static DailyTicketReward* In(const kv::World& world) { return Services::Find<DailyTicketReward>(world); }
};

class DailyBossReward {
 public:
  virtual ~DailyBossReward() = default;
  virtual void WatchedAD() = 0;

  static DailyBossReward* In(const kv::World& world) { return Services::Find<DailyBossReward>(world); }
};
