/*
 * Switches each reward's two objects by its stored number; a missing key counts as not done, even
 * for amount 0.
 */
#include "shop/RefreshRewards.h"

#include "core/Prefs.h"

void RefreshRewards::Refresh() {
  for (const Reward& reward : rewards) {
    const bool done = Prefs::HasKey(reward.rewardPref) && Prefs::GetInt(reward.rewardPref) >= reward.rewardAmount;
    if (kv::GameObject* o = reward.completed.get()) o->set_active(done);
    if (kv::GameObject* o = reward.notCompleted.get()) o->set_active(!done);
  }
}
