#include "backend/WeeklyReward.h"

#include <string>

#include "backend/DatabaseManager.h"
#include "engine/animator.h"

kv::GameObject* WeeklyReward::Panel() const {
  if (kv::GameObject* w = window.get()) return w;
  return &game_object();
}

bool WeeklyReward::IsOpen() const { return Panel()->active_self(); }

void WeeklyReward::SetReward(int reward) {
  uncollectedReward = reward;
  kv::GameObject* panel = Panel();
  panel->set_active(true);
  if (auto* animator = panel->get_component<kv::Animator>(); animator != nullptr && animator->has_state("Appear"))
    animator->play("Appear");
  if (kv::GameObject* t = ticketReward.get()) t->set_active(true);
  if (kv::Text* label = ticketAmountText.get()) label->text = std::to_string(reward);
}

void WeeklyReward::ClaimRewards() {
  if (DatabaseManager* db = DatabaseManager::Instance()) db->Update_ClaimWeeklyReward_DB(uncollectedReward);
  uncollectedReward = 0;
  // NOTE: the window closes at once, whatever the answer; a lost claim is
  // offered again by the backend at the next start.
  kv::GameObject* panel = Panel();
  panel->set_active(false);
}
