#include "backend/WeeklyReward.h"

#include <string>

#include "backend/DatabaseManager.h"

kv::GameObject* WeeklyReward::Content() {
  if (!content) content = &game_object();
  return content.get();
}

bool WeeklyReward::IsOpen() const {
  const kv::GameObject* shown = content ? content.get() : &game_object();
  return shown->active_self();
}

void WeeklyReward::SetReward(int reward) {
  uncollectedReward = reward;
  Content();
  Appear();
  if (kv::GameObject* t = ticketReward.get()) t->set_active(true);
  if (kv::Text* label = ticketAmountText.get()) label->text = std::to_string(reward);
}

void WeeklyReward::ClaimRewards() {
  if (DatabaseManager* db = DatabaseManager::Instance()) db->Update_ClaimWeeklyReward_DB(uncollectedReward);
  uncollectedReward = 0;
  // NOTE: the window closes at once, whatever the answer; a lost claim is
  // offered again by the backend at the next start.
  Content();
  Disappear();
}
